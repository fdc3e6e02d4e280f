# A thin front over CMake: `make play` builds and starts the game, `make test`
# builds and runs every test.

BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: play test build clean

build: $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) --parallel

$(BUILD)/CMakeCache.txt:
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

play: build
	@$(BUILD)/kivo

test: build
	ctest --test-dir $(BUILD) --output-on-failure

clean:
	rm -rf $(BUILD)
