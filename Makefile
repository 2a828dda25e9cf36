# The two commands of the README:
#   make run   set up, build and start Olvane
#   make test  set up, build and run every test
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: setup configure build run window test bench clean

setup:
	@bash scripts/setup

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The loopback bridge until the desktop window runs the full page without
# aborting; `make window` starts the window itself.
run: build
	@$(BUILD)/src/devbridge/olvane-devbridge $(ARGS)

window: build
	@$(BUILD)/src/shell/olvane $(ARGS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@bash bench/run

clean:
	@rm -rf $(BUILD)
