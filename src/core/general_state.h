// What the general commands keep between statements.
#pragma once

#include "core/csv_file.h"

namespace korv {

struct GeneralState {
  CsvFile csv;
  int programsStarted = 0;  // names each started program's answer file
};

}  // namespace korv
