# A thin front over CMake.
#   make play      builds the game alone and starts it (a C++17 compiler, CMake, make);
#                  ARGS go to the game: make play ARGS=--ai
#   make test      builds and runs every test (GoogleTest: libgtest-dev, or googletest,
#                  whose sources the build then compiles)
#   make bench     builds and runs the benchmarks in build-bench (libbenchmark-dev)
#   make windows   cross-builds kivo.exe with MinGW-w64, in build-win
#   make deb       the Debian package, in dist/ (dpkg-dev)
#   make zip       the Windows zip with kivo.exe, in dist/ (MinGW-w64)
#   make package   both
# CMAKE_FLAGS go to CMake; a build folder whose flags change is configured afresh.

BUILD ?= build
CMAKE_FLAGS ?=
ARGS ?=

# The builds below are makes within this one; they need not name each folder they enter.
MAKEFLAGS += --no-print-directory

.PHONY: play test build bench windows deb zip package clean

# $(call configure,FOLDER,FLAGS[,QUIET]): configures FOLDER, afresh when its flags
# have changed since the last time; with QUIET, CMake says only what goes wrong.
define configure
	@mkdir -p $(1)
	@echo '$(2)' | cmp -s - $(1)/cmake-flags || { rm -f $(1)/CMakeCache.txt; echo '$(2)' >$(1)/cmake-flags; }
	@test -f $(1)/CMakeCache.txt || cmake -S . -B $(1) $(2) $(if $(3),--log-level=WARNING)
endef

play:
	$(call configure,$(BUILD),$(CMAKE_FLAGS),quiet)
	@cmake --build $(BUILD) --target kivo --parallel
	@$(BUILD)/kivo $(ARGS)

build:
	$(call configure,$(BUILD),$(CMAKE_FLAGS))
	@cmake --build $(BUILD) --parallel

# The tests are configured only where GoogleTest was found; a second look catches
# one installed since. The results also go to $(BUILD)/test-results.xml (JUnit), from
# which the last line names the skipped tests; the exit status is CTest's.
test:
	$(call configure,$(BUILD),$(CMAKE_FLAGS))
	@test -f $(BUILD)/tests/CTestTestfile.cmake || cmake -S . -B $(BUILD) >/dev/null
	@test -f $(BUILD)/tests/CTestTestfile.cmake || { echo "make test needs GoogleTest:" \
	  "install the Debian package libgtest-dev or googletest" >&2; exit 1; }
	@cmake --build $(BUILD) --parallel
	@rm -f $(BUILD)/test-results.xml
	@ctest --test-dir $(BUILD) --output-on-failure --output-junit test-results.xml; status=$$?; \
	  cmake -DREPORT=$(BUILD)/test-results.xml -P cmake/SkippedTests.cmake; exit $$status

bench:
	$(call configure,build-bench,-DKIVO_BENCH=ON -DKIVO_TESTS=OFF $(CMAKE_FLAGS))
	@cmake --build build-bench --target kivo_bench --parallel
	build-bench/bench/kivo_bench

# kivo.exe for 64-bit Windows, statically linked.
windows:
	$(call configure,build-win,-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake $(CMAKE_FLAGS))
	@cmake --build build-win --parallel

# The .deb is built with all of Debian's hardening flags, installed under /usr.
HARDENED = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
DEB_FLAGS = -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DKIVO_DEBIAN=ON -DKIVO_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$$($(HARDENED) CXXFLAGS) $$($(HARDENED) CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$$($(HARDENED) LDFLAGS)"

# CPack names the files after the project's version; the old ones go first, so
# that dist/ holds only what this build made.
deb:
	$(call configure,build-deb,$(DEB_FLAGS) $(CMAKE_FLAGS))
	@cmake --build build-deb --parallel
	@rm -f build-deb/kivo_*.deb dist/kivo_*.deb
	@cd build-deb && cpack -G DEB >/dev/null
	@mkdir -p dist && cp build-deb/kivo_*.deb dist/
	@ls -l dist/kivo_*.deb

zip: windows
	@rm -f build-win/kivo-*-win64.zip dist/kivo-*-win64.zip
	@cd build-win && cpack -G ZIP >/dev/null
	@mkdir -p dist && cp build-win/kivo-*-win64.zip dist/
	@ls -l dist/kivo-*-win64.zip

package: deb zip

clean:
	rm -rf $(BUILD) build-bench build-win build-deb dist
