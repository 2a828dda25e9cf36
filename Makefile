# The two commands of the README:
#   make run   set up, build and start Olvane
#   make test  set up, build and run every test
BUILD ?= build
JOBS ?= $(shell nproc)
# Release is the same optimized code without the debug information: CI builds
# it (.ci/run), a third quicker to compile and link.
BUILD_TYPE ?= RelWithDebInfo

.PHONY: setup configure build run devbridge test bench clean

setup:
	@bash scripts/setup

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/src/shell/olvane $(ARGS)

# The page in a browser through the loopback bridge (development).
devbridge: build
	@$(BUILD)/src/devbridge/olvane-devbridge $(ARGS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@bash scripts/setup --bench
	@bash bench/run

clean:
	@rm -rf $(BUILD)
