# Entry points of the quick start.  Everything goes through the CMake presets.
.PHONY: deps build check report

deps:
	bash cmake/install-deps.sh

build: deps
	cmake --preset release
	cmake --build --preset release

# The release suite (unit tests, build matrix, report --quick, lint), then
# the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
check: build
	ctest --preset release -j $$(nproc)
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan -j $$(nproc)

report: build
	./build/release/tools/cosdf-report
