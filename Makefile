# The two commands: `make demo` and `make test`. Both install what is missing first.
JOBS  ?= $(shell nproc)
BUILD ?= build
SAN_BUILD ?= build-sanitize
CMAKE_FLAGS ?=

.PHONY: setup configure build test test-plain test-sanitize demo clean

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
	cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=address,undefined $(CMAKE_FLAGS)
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

test: test-plain test-sanitize

demo: build
	@echo "The demo arrives with the first plug-in; nothing to render yet."

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
