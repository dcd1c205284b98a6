# make play   - install what is missing, build, and run the game from the
#               build tree (which holds the font and links the game's data)
# make test   - install what is missing, build, and run every test (also
#               under AddressSanitizer and UndefinedBehaviorSanitizer)
# make bench  - build and run the benchmarks
JOBS ?= $(shell nproc)

.PHONY: play test bench build setup

setup:
	@tools/setup.sh

build: setup
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j$(JOBS)

play: build
	cd build && ./game/tarrowen

test: setup
	tools/run-tests.sh

bench: setup
	tools/run-bench.sh
