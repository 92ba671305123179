# The front door: make run, make test, make build, make asan, make bench, make fuzz, make format,
# make install, make uninstall, make package.
BUILD ?= build
GAME ?= demo
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
PREFIX ?= /usr/local

.PHONY: deps build run lint test asan bench fuzz format install uninstall package clean

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: | deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: deps $(BUILD)/build.ninja
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/korv $(GAME)

lint: build
	$(BUILD)/korv --lint $(GAME)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

asan: deps
	@cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORV_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && ctest --output-on-failure -j $(JOBS)

bench: build
	@scripts/run-bench $(BUILD)

fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORV_FUZZ=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@scripts/run-fuzz build-fuzz

# Installs into $(DESTDIR)$(PREFIX); uninstall removes exactly what the last install wrote.
install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX)

uninstall:
	@if [ -f $(BUILD)/install_manifest.txt ]; then \
	  sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt | xargs -d '\n' rm -f; \
	  rmdir "$(DESTDIR)$(PREFIX)/lib/korv/plugins" "$(DESTDIR)$(PREFIX)/lib/korv" 2>/dev/null || true; \
	  if [ -z "$(DESTDIR)" ] && command -v update-mime-database >/dev/null; then \
	    update-mime-database "$(PREFIX)/share/mime"; fi; \
	fi

# The Debian package, build/korv_VERSION_ARCH.deb.
package: build
	@cd $(BUILD) && cpack -G DEB >/dev/null && ls korv_*.deb

# Formats every C and C++ file of the tree with .clang-format.
format: deps
	@git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format -i

clean:
	rm -rf $(BUILD) build-asan build-fuzz
