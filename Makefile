# A thin front over CMake: `make play` builds and starts the game, `make test`
# builds and runs every test.

BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: play test build windows clean

build: $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) --parallel

$(BUILD)/CMakeCache.txt:
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

play: build
	@$(BUILD)/kivo

test: build
	ctest --test-dir $(BUILD) --output-on-failure

# kivo.exe for 64-bit Windows, statically linked, with MinGW-w64.
windows:
	@cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake $(CMAKE_FLAGS)
	@cmake --build build-win --parallel

clean:
	rm -rf $(BUILD) build-win
