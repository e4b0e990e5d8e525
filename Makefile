# A thin wrapper around CMake: `make demo` runs the door on the demo node, `make test` runs
# every test, once normally and once under AddressSanitizer and UndefinedBehaviorSanitizer.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)

.PHONY: all deps build test demo bench clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DVEK_WERROR=ON

$(ASAN_BUILD)/build.ninja: | deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DVEK_WERROR=ON -DVEK_SANITIZE=ON -DVEK_BENCH=OFF

build: deps $(BUILD)/build.ninja
	ninja -C $(BUILD) -j $(JOBS)

test: deps $(BUILD)/build.ninja $(ASAN_BUILD)/build.ninja
	ninja -C $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure
	ninja -C $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure

demo: build
	scripts/demo.sh $(BUILD)

# Every benchmark, each figure of the door beside its reference measured in the same run.
bench: build
	$(BUILD)/vek_bench
	python3 bench/door_probe.py listing $(BUILD)/vekbbs 20
	python3 bench/door_probe.py startup $(BUILD)/vekbbs 5 $(BUILD)/vek_ncurses_start
	python3 bench/door_probe.py idle $(BUILD)/vekbbs 10 internal
	python3 bench/door_probe.py idle $(BUILD)/vekbbs 10 fossil
	python3 bench/door_probe.py hangup $(BUILD)/vekbbs 250

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
