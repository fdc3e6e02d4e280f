# A thin front over CMake.
#   make play      builds the game alone and starts it (a C++17 compiler, CMake, make)
#   make test      builds and runs every test (GoogleTest: libgtest-dev)
#   make bench     builds and runs the benchmarks (Google Benchmark: libbenchmark-dev)
#   make windows   cross-builds kivo.exe with MinGW-w64
#   make package   the .deb and the Windows zip, in dist/
# CMAKE_FLAGS go to CMake; a build folder whose flags change is configured afresh.

BUILD ?= build
CMAKE_FLAGS ?=
VERSION := 1.0.0

.PHONY: play test build bench windows package clean FORCE

$(BUILD)/cmake-flags: FORCE
	@mkdir -p $(BUILD)
	@echo '$(CMAKE_FLAGS)' | cmp -s - $@ || { echo '$(CMAKE_FLAGS)' >$@; rm -f $(BUILD)/CMakeCache.txt; }

$(BUILD)/CMakeCache.txt: $(BUILD)/cmake-flags
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

play: $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) --target kivo --parallel
	@$(BUILD)/kivo

build: $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) --parallel

# The tests are configured only where GoogleTest was found; a second look catches
# one installed since.
test: $(BUILD)/CMakeCache.txt
	@test -f $(BUILD)/tests/CTestTestfile.cmake || cmake -S . -B $(BUILD) >/dev/null
	@test -f $(BUILD)/tests/CTestTestfile.cmake || \
	  { echo "make test needs GoogleTest: install the Debian package libgtest-dev" >&2; exit 1; }
	@cmake --build $(BUILD) --parallel
	ctest --test-dir $(BUILD) --output-on-failure

bench: $(BUILD)/CMakeCache.txt
	@cmake -S . -B $(BUILD) -DKIVO_BENCH=ON >/dev/null
	@cmake --build $(BUILD) --target kivo_bench --parallel
	$(BUILD)/bench/kivo_bench

# kivo.exe for 64-bit Windows, statically linked.
windows:
	@cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake $(CMAKE_FLAGS)
	@cmake --build build-win --parallel

# The .deb is built with Debian's hardening flags, installed under /usr.
DEB_FLAGS = -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DKIVO_DEBIAN=ON -DKIVO_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"

package: windows
	@cmake -S . -B build-deb $(DEB_FLAGS) >/dev/null
	@cmake --build build-deb --parallel
	@cd build-deb && cpack -G DEB >/dev/null
	@cd build-win && cpack -G ZIP >/dev/null
	@mkdir -p dist
	@cp build-deb/kivo_$(VERSION)_amd64.deb build-win/kivo-$(VERSION)-win64.zip dist/
	@ls -l dist/kivo_$(VERSION)_amd64.deb dist/kivo-$(VERSION)-win64.zip

clean:
	rm -rf $(BUILD) build-win build-deb dist
