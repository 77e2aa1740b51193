# The two commands: `make demo` and `make test`. Both install what is missing first.
JOBS  ?= $(shell nproc)
BUILD ?= build
SAN_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
THREAD_BUILD ?= build-thread
DEMO_OUT ?= out/demo
FUZZ_SECONDS ?= 25
CMAKE_FLAGS ?=
# Where Linux hosts look for user-installed plug-ins.
VST3_DIR ?= $(HOME)/.vst3
VST_DIR ?= $(HOME)/.vst

.PHONY: setup configure build test test-plain test-vst3 test-sanitize test-thread fuzz demo install clean

setup:
	./scripts/setup.sh

configure: setup
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test-plain: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: setup
	cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=address,undefined \
	  -DYUF_BENCHMARKS=OFF $(CMAKE_FLAGS)
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

# Every fuzz target of fuzz/ (clang, libFuzzer), each over its regression cases and then for
# FUZZ_SECONDS; run longer by hand with e.g. `make fuzz FUZZ_SECONDS=3600`.
fuzz: setup
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DYUF_FUZZ=ON -DSANITIZE=fuzzer-no-link,address,undefined $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	./fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The multi-threaded stress tests under ThreadSanitizer; builds only what they need: the tests,
# and the module and its VST 3 bundle, which one of them loads as a host does.
test-thread: setup
	cmake -S . -B $(THREAD_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=thread $(CMAKE_FLAGS)
	cmake --build $(THREAD_BUILD) -j $(JOBS) --target stress_tests yuf_module vst3_bundle
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" $(THREAD_BUILD)/tests/stress_tests

# The VST 3 conformance suite of the public SDK, extended mode, on the plain build's bundle: it
# fails on any failed test or ERROR line. Its path comes from the VST3_VALIDATOR variable, or else
# it is a program named validator on the PATH; where there is none, the step is skipped with a
# one-line note (the bundle's own tests keep covering state and bypass round trips and every
# parameter read back). Runs in about a second.
VST3_VALIDATOR ?=
VST3_SUITE = $(or $(VST3_VALIDATOR),$(shell command -v validator 2>/dev/null))

test-vst3: build
	@if [ -z "$(VST3_SUITE)" ]; then \
	  echo "test-vst3: no VST 3 conformance suite (VST3_VALIDATOR unset, no validator on the PATH); skipped"; \
	elif [ ! -x "$(VST3_SUITE)" ]; then \
	  echo "test-vst3: VST3_VALIDATOR=$(VST3_SUITE) is not a program that can run"; exit 1; \
	else \
	  log=$(BUILD)/vst3-validator.log; \
	  "$(VST3_SUITE)" -e $(BUILD)/YUF_Duckband.vst3 > $$log 2>&1; code=$$?; \
	  grep -E "ERROR:|Failed\]|^Result" $$log; \
	  if [ $$code -ne 0 ] || grep -q "ERROR:" $$log; then \
	    echo "test-vst3: the VST 3 conformance suite failed (whole report: $$log)"; exit 1; \
	  fi; \
	fi

test: test-plain test-vst3 test-sanitize test-thread fuzz

# Only what the demo runs: the module, its VST 3 bundle, the test host and the demo's own tool.
DEMO_TARGETS = yuf_module vst3_bundle yuf_host yuf_demo_audio

demo: configure
	cmake --build $(BUILD) -j $(JOBS) --target $(DEMO_TARGETS)
	./tools/demo/render_demo.sh $(BUILD) $(DEMO_OUT)

# The VST 3 bundle into ~/.vst3 and the module (its VST 2 face) into ~/.vst; no root needed.
install: build
	mkdir -p $(VST3_DIR) $(VST_DIR)
	rm -rf $(VST3_DIR)/YUF_Duckband.vst3
	cp -R $(BUILD)/YUF_Duckband.vst3 $(VST3_DIR)/
	cp $(BUILD)/module/YUF_Duckband.so $(VST_DIR)/

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD) $(THREAD_BUILD)
