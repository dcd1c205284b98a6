# make play   - install what is missing, build, and run the game from the
#               build tree (which holds the font and links the game's data)
# make test   - install what is missing, build, and run every test (also
#               under AddressSanitizer and UndefinedBehaviorSanitizer)
# make test-sfml3 - the same on SFML 3 (built from ../shared/deps when the
#               system has no SFML 3)
# make bench  - build and run the benchmarks
JOBS ?= $(shell nproc)

.PHONY: play test test-sfml3 bench build setup

setup:
	@tools/setup.sh

build: setup
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j$(JOBS)

play: build
	cd build && ./game/tarrowen

test: setup
	tools/run-tests.sh

test-sfml3: setup
	tools/run-tests.sh --sfml3

bench: setup
	tools/run-bench.sh
