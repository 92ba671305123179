// The button commands called directly over the null platform: display programs, the table's
// limits, bad arguments, and waits that end at once while a reset or a load is pending.
#include <gtest/gtest.h>

#include "graphics/stage.h"
#include "graphics/surface.h"
#include "support/script_fixture.h"

namespace korv::test {
namespace {

// Runs command lines on an engine that already has its screen surfaces, and fills sprite slots
// directly so that no picture files are needed.
class ButtonFixture : public ScriptFixture {
 public:
  ButtonFixture() { CreateScreenSurfaces(engine()); }
  // Sprite n holds a 10 × 10 picture of two cells at (x, y).
  SpriteSlot& Sprite(int n, bool visible = true, int x = 0, int y = 0) {
    // The slot belongs to the engine, and the returned reference lets a test change it further.
    // The cell count is set after the surface because assigning the surface replaces it; 20 pixels
    // over two cells make each cell 10 wide.
    SpriteSlot& slot = engine().stage.sprites[n];
    slot.tag = "sprite";
    slot.visible = visible;
    slot.x = x;
    slot.y = y;
    slot.surface = MakeBlankSurface(20, 10);
    slot.surface.cellCount = 2;
    return slot;
  }
  // Without an error the result equals a default CaughtError, which is what the tests compare with
  // for success.
  CaughtError Run(std::string_view lines) {
    return CatchScriptError([&] { Commands(lines); });
  }
};

TEST(DisplayProgram, ItemsHideMoveAndSetCellsOfSpritesThatHavePictures) {
  ButtonFixture f;
  Stage& stage = f.engine().stage;
  f.Sprite(1);
  f.Sprite(2);
  f.Sprite(3, false);
  f.Sprite(5);
  // Unlike the other slots in use, this one has neither a tag nor a surface.
  stage.sprites[4].visible = true;  // no picture
  ASSERT_EQ(f.Run("spstr \"c1\""), CaughtError{});
  EXPECT_FALSE(stage.sprites[1].visible);
  // Hiding a sprite must mark its area for redrawing.
  EXPECT_FALSE(DirtyIsEmpty(f.engine()));
  ClearDirty(f.engine());
  // Item letters work in either case, and the range includes both ends.
  ASSERT_EQ(f.Run("spstr \"C2-4\""), CaughtError{});
  EXPECT_FALSE(stage.sprites[2].visible);
  EXPECT_FALSE(stage.sprites[4].visible);  // a range hides tagless slots too
  // M takes sprite, x and y, and also shows the sprite, which was hidden. Spaces around the
  // numbers are skipped, and a second item may follow in the same string.
  ASSERT_EQ(f.Run("spstr \"M 3, 40, -7 P5,1\""), CaughtError{});
  EXPECT_TRUE(stage.sprites[3].visible);
  EXPECT_EQ(stage.sprites[3].x, 40);
  EXPECT_EQ(stage.sprites[3].y, -7);
  EXPECT_EQ(stage.sprites[5].surface.cell, 1);
  // Without a cell number P goes back to cell 0.
  ASSERT_EQ(f.Run("spstr \"p5\""), CaughtError{});
  EXPECT_EQ(stage.sprites[5].surface.cell, 0);
  ASSERT_EQ(f.Run("spstr \"P5,9\""), CaughtError{});
  EXPECT_EQ(stage.sprites[5].surface.cell, 1);  // the last cell there is
  // Items need no separator: the letter P ends the number before it.
  ASSERT_EQ(f.Run("spstr \"M8,1,1P8,1\""), CaughtError{});
  EXPECT_FALSE(stage.sprites[8].visible);  // no picture: nothing to move or show
  // Numbers that name no sprite or channel are ignored.
  ASSERT_EQ(f.Run("spstr \"C1000 C990-2000 M1000,1,1 P4000000000 S50,(a.wav)\""), CaughtError{});
}

TEST(DisplayProgram, BadProgramsStopWithTheirMessages) {
  struct Case {
    const char* program;
    CaughtError error;
  };
  // The cases are an unknown letter, a missing number, a missing comma, missing or unclosed
  // brackets, a missing y and a number of 20 digits. Each runs on a fresh engine, so no case
  // depends on what another left.
  for (const Case& c : {
           Case{"X5", Fault("错误", "扩张按钮指定错误：X5")},
           Case{"C", Fault("错误", "扩张按钮指定错误：C")},
           Case{"S3(a.wav)", Fault("错误", "扩张按钮指定错误：S3(a.wav)")},
           Case{"S3,a.wav", Fault("错误", "扩张按钮指定错误：S3,a.wav")},
           Case{"S3,(a.wav", Fault("错误", "扩张按钮指定错误：S3,(a.wav")},
           Case{"M1,2", Fault("错误", "扩张按钮指定错误：M1,2")},
           Case{"C12345678901234567890", Fault("语法错误", "数字过长。:12345678901234567890")},
       }) {
    ButtonFixture f;
    EXPECT_EQ(f.Run(std::string("spstr \"") + c.program + "\""), c.error) << c.program;
  }
  ButtonFixture f;
  // The number still fits 64 bits and names no sprite, so the command does nothing and reports
  // nothing.
  EXPECT_EQ(f.Run("spstr \"C1234567890123456789\""), CaughtError{});  // 19 digits are a number
}

TEST(ButtonCommands, BadArgumentsStopWithTheirMessages) {
  struct Case {
    const char* line;
    CaughtError error;
  };
  // The texts are compared exactly, including the command names in them, which aren't always the
  // one typed: btnwait2 reports btnwait, selectbtnwait reports textbtnwait and getcursorpos
  // reports getcurpos. A constant is refused like a text variable where a number variable is
  // needed, as btnwait2 1 shows.
  for (const Case& c : {
           Case{"btnwait $1", Fault("语法错误", "btnwait的第一自变量为数字变量。")},
           Case{"btnwait2 1", Fault("语法错误", "btnwait的第一自变量为数字变量。")},
           Case{"textbtnwait $1", Fault("语法错误", "textbtnwait的第一自变量为数字变量。")},
           Case{"selectbtnwait $1", Fault("语法错误", "textbtnwait的第一自变量为数字变量。")},
           Case{"tbtnwait $1", Fault("语法错误", "tbtnwait的第一自变量为数字变量。")},
           Case{"getbtntimer $1", Fault("语法错误", "getbtntimer的第一自变量为数字变量。")},
           Case{"isdown $1", Fault("语法错误", "isdown的自变量为数字变量。")},
           Case{"gettextbtnstr %1,1", Fault("语法错误", "gettextbtnstr的第一自变量为文字变量。")},
           Case{"getcursorpos %1,$2", Fault("语法错误", "getcurpos的第一、二自变量为数字变量。")},
           Case{"setcursor 2,\"a.bmp\",0,0", Fault("错误", "游标为０（普通）和１（点选消除用）。")},
           Case{"abssetcursor -1,\"a.bmp\",0,0",
                Fault("错误", "游标为０（普通）和１（点选消除用）。")},
       }) {
    ButtonFixture f;
    EXPECT_EQ(f.Run(c.line), c.error) << c.line;
  }
}

// Ids 0 to 510 fill the table. The next btn is refused even though id 1 is already there, because
// btn adds an entry and doesn't replace one of the same id. Clearing the table makes room again.
TEST(ButtonCommands, TheTableHoldsFiveHundredElevenButtons) {
  ButtonFixture f;
  std::string lines;
  for (int i = 0; i < 511; ++i) lines += "btn " + std::to_string(i) + ",0,0,1,1,0,0\n";
  ASSERT_EQ(f.Run(lines), CaughtError{});
  EXPECT_EQ(f.engine().buttons.table.size(), 511u);
  EXPECT_EQ(f.Run("btn 1,0,0,1,1,0,0"),
            Fault("错误", "按钮定义出现溢出情形。有适当的使用btndef命令吗？"));
  ASSERT_EQ(f.Run("btndef clear\nbtn 1,0,0,1,1,0,0"), CaughtError{});
  EXPECT_EQ(f.engine().buttons.table.size(), 1u);
}

TEST(ButtonCommands, ButtonsAreMadeOnlyOverWhatExists) {
  ButtonFixture f;
  f.Sprite(3, true, 30, 40);
  SpriteSlot& single = f.Sprite(4);
  single.surface.cellCount = 1;
  f.engine().selection.customTexts = {"ab", "abcd"};
  // None of these adds a button or stops the script: sprites 1000 and -1 are out of range, 7 has
  // no picture, 4 has a single cell, which the cellcheck commands turn down, and the two custom
  // texts are numbered 0 and 1.
  ASSERT_EQ(f.Run("btndef \"\"\nspbtn 1000,1\nspbtn -1,1\nspbtn 7,1\ncellcheckspbtn 4,1\n"
                  "cellcheckexbtn 4,1,\"C4\"\nexbtn 7,1,\"C7\"\ncselbtn 2,1,0,0\ncselbtn -1,1,0,0"),
            CaughtError{});
  EXPECT_TRUE(f.engine().buttons.table.empty());
  // The first three commands fill places 0, 1 and 2. spbtn2 then finds id 5 at place 0 and changes
  // that entry, so the size stays at three and the order is kept.
  ASSERT_EQ(f.Run("spbtn 3,5\nexistspbtn 4,6\ncselbtn 1,7,100,200\nspbtn2 4,5"), CaughtError{});
  // A reference, not a copy: the checks after the next command see the table grow.
  const auto& table = f.engine().buttons.table;
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0].sprite, 4);  // spbtn2 replaced the first button of id 5
  EXPECT_EQ(table[1].id, 6);
  EXPECT_EQ(table[2].kind, ButtonKind::kCustomSelection);
  // Two bytes of text fill one cell 26 pixels wide, so the four bytes of "abcd" make 52.
  EXPECT_EQ(table[2].width, 4 * 26 / 2);
  EXPECT_EQ(table[2].height, 28);
  ASSERT_EQ(f.Run("spbtn2 3,9"), CaughtError{});
  EXPECT_EQ(table.size(), 4u);  // no button of id 9: added
  // Position and size come from the sprite: it stands at x 30, and its 20 pixels hold two cells.
  EXPECT_EQ(table[3].x, 30);
  EXPECT_EQ(table[3].width, 10);  // one cell
}

// Each wait is tried once with a reset pending and once with a load done, on a new engine each
// time, with the flag set before the command starts.
TEST(ButtonCommands, EveryWaitEndsAtOnceWhileAResetOrALoadIsPending) {
  for (const char* wait : {"btnwait2 %1", "textbtnwait %1", "selectbtnwait %1", "click",
                           "wait 100000", "delay 100000", "waittimer 100000", "lrclick"}) {
    // (A reset after the wait is carried out by the dispatcher before any command runs.)
    for (const bool load : {false, true}) {
      ButtonFixture f;
      Waits& waits = f.engine().waits;
      (load ? waits.loadDone : waits.resetPending) = true;
      // Marker values: 5 shows whether the wait wrote its variable, and 77 whether it touched the
      // elapsed time.
      f.engine().vars.num[1] = 5;
      f.engine().buttons.elapsedMs = 77;
      ASSERT_EQ(f.Run(wait), CaughtError{}) << wait;
      // The clock must hardly have moved; a wait that ignored the flag would run for up to 100000
      // ms.
      EXPECT_LT(f.nullPlatform().clock().NowMs(), 50u) << wait << " " << load;
      // Picks out the three button waits, which store a result; the other commands take no
      // variable.
      if (std::string(wait).find("btnwait") != std::string::npos) {
        EXPECT_EQ(f.engine().vars.num[1], 0) << wait;
        EXPECT_EQ(f.engine().buttons.elapsedMs, 77) << wait;  // getbtntimer unchanged
      }
    }
  }
}

TEST(ButtonCommands, GetcursorposGivesThePixelsOfTheNextCell) {
  ButtonFixture f;
  f.engine().text.column = 3;
  f.engine().text.line = 2;
  ASSERT_EQ(f.Run("getcursorpos %1,%2"), CaughtError{});
  EXPECT_EQ(f.engine().vars.num[1], 21 + 3 * 26);
  EXPECT_EQ(f.engine().vars.num[2], 16 + 2 * 28);
}

}  // namespace
}  // namespace korv::test
