# A thin wrapper around CMake: `make demo` runs the door on the demo node, `make test` runs
# every test, once with g++ and once with clang++ under AddressSanitizer and
# UndefinedBehaviorSanitizer, the fuzz targets among them; `make fuzz` runs each fuzz target
# for FUZZ_SECONDS.
BUILD ?= build
ASAN_BUILD ?= build-asan
PACKAGE_BUILD ?= build-package
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
ASAN_CONFIG = -DCMAKE_CXX_COMPILER=clang++ -DVEK_WERROR=ON -DVEK_SANITIZE=ON -DVEK_FUZZ=ON \
              -DVEK_BENCH=OFF

.PHONY: all deps build asan-reconfigure test fuzz demo demo-telnet bench package clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DVEK_WERROR=ON

# A sanitizer build configured before it used clang is configured again from scratch.
ifeq ($(shell grep -s '^VEK_FUZZ:BOOL=ON' $(ASAN_BUILD)/CMakeCache.txt),)
$(ASAN_BUILD)/build.ninja: asan-reconfigure
endif
$(ASAN_BUILD)/build.ninja: | deps
	rm -rf $(ASAN_BUILD)/CMakeCache.txt $(ASAN_BUILD)/CMakeFiles
	cmake -S . -B $(ASAN_BUILD) -G Ninja $(ASAN_CONFIG)

build: deps $(BUILD)/build.ninja
	ninja -C $(BUILD) -j $(JOBS)

test: deps $(BUILD)/build.ninja $(ASAN_BUILD)/build.ninja
	ninja -C $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure
	ninja -C $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure

# Each fuzz target in turn for FUZZ_SECONDS, from its seeds and what earlier runs kept.
fuzz: deps $(ASAN_BUILD)/build.ninja
	ninja -C $(ASAN_BUILD) -j $(JOBS)
	@set -e; for source in fuzz/*.cpp; do \
	  name=$$(basename $$source .cpp); corpus=$(abspath $(ASAN_BUILD))/fuzz-corpus/$$name; \
	  mkdir -p $$corpus; echo "== $$name: $(FUZZ_SECONDS) s"; \
	  $(ASAN_BUILD)/$$name -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=4096 -print_final_stats=1 \
	    -artifact_prefix=$$corpus- $$corpus $(CURDIR)/fuzz/corpus/$$name; \
	done

demo: build
	scripts/demo.sh $(BUILD)

demo-telnet: build
	scripts/demo-telnet.sh $(BUILD)

# Every benchmark, each figure of the door beside its reference measured in the same run.
bench: build
	$(BUILD)/vek_bench
	python3 bench/door_probe.py listing $(BUILD)/vekbbs 20
	python3 bench/door_probe.py pace $(BUILD)/vekbbs 20
	python3 bench/door_probe.py startup $(BUILD)/vekbbs 5 $(BUILD)/vek_ncurses_start
	python3 bench/door_probe.py idle $(BUILD)/vekbbs 10 internal
	python3 bench/door_probe.py idle $(BUILD)/vekbbs 10 fossil
	python3 bench/door_probe.py hangup $(BUILD)/vekbbs 250
	python3 bench/launcher_nodes.py idle $(BUILD)/vek_launcher $(BUILD)/vekbbs 250 10
	python3 bench/hostile_memory.py $(BUILD)/vekbbs 10
	python3 bench/junk_keys.py $(BUILD)/vekbbs 60
	python3 bench/vekads_speed.py $(BUILD)/vekads 100000 3
	python3 bench/vekads_export.py $(BUILD)/vekads
	python3 bench/ftn_speed.py $(BUILD)/vekads 10000 3
	python3 bench/console_probe.py idle $(BUILD)/vekbbs 10
	python3 bench/console_probe.py latency $(BUILD)/vekbbs 1000
	python3 bench/console_probe.py doors $(BUILD)/vekbbs 250

# The Debian package, built by dpkg-buildpackage (debian/) in a clean copy of the tree, its
# tests run once by dh_auto_test (DEB_BUILD_OPTIONS=nocheck leaves them out). Gives
# build-package/vekbbs_2.00_amd64.deb.
package: deps
	scripts/package.sh $(PACKAGE_BUILD) -j$(JOBS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(PACKAGE_BUILD)
