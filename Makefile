# Entry points of the quick start.  Everything goes through the CMake presets.
.PHONY: deps build check report

deps:
	bash cmake/install-deps.sh

build: deps
	cmake --preset release
	cmake --build --preset release

check: build
	ctest --preset release -j $$(nproc)

report: build
	./build/release/tools/cosdf-report
