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

bench: build
	$(BUILD)/vek_bench

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
