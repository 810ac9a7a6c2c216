# The two commands a newcomer needs: `make run` and `make test`. Everything else is a step of theirs.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
WERROR ?= $(if $(CI),ON,OFF)
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test bench screenshots clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD_DIR)/build.ninja: | deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DSA_WERROR=$(WERROR) $(CMAKE_FLAGS)

# A build folder configured without warnings as errors takes them when asked (WERROR=ON, or CI); it is
# never switched back quietly, which would rebuild everything.
configure: deps $(BUILD_DIR)/build.ninja
	@[ "$(WERROR)" != ON ] || grep -q '^SA_WERROR:BOOL=ON$$' $(BUILD_DIR)/CMakeCache.txt || \
	  cmake -S . -B $(BUILD_DIR) -DSA_WERROR=ON >/dev/null

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@scripts/run-game.sh $(BUILD_DIR)/bin/snake-arena $(ARGS)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) --timeout 900

bench: build
	@for b in $(BUILD_DIR)/bench/*_bench; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

screenshots: build
	@scripts/screenshots.sh $(BUILD_DIR)/bin/snake-arena docs/screenshots

clean:
	rm -rf $(BUILD_DIR)
