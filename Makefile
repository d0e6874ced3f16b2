# Entry points of the quick start.  Everything goes through the CMake presets.
.PHONY: deps build check report report-build report-sample bench proof

deps:
	bash cmake/install-deps.sh report check

build: deps
	cmake --preset release -DCOSDF_BUILD_TESTING=ON -DCOSDF_BUILD_BENCHMARKS=ON
	cmake --build --preset release

# The release suite (unit tests, build matrix, report --quick, lint), then
# the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
check: build
	ctest --preset release -j $$(nproc)
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan -j $$(nproc)

# Only what the report needs: the tools without the tests (no GoogleTest,
# lint, cross compilers, qemu, musl or Google Benchmark), and only the
# report's own program is built.
report: report-build
	./build/release/tools/cosdf-report --out build/release/report

report-build:
	bash cmake/install-deps.sh report
	cmake --preset release -DCOSDF_BUILD_TESTING=OFF -DCOSDF_BUILD_TOOLS=ON -DCOSDF_BUILD_BENCHMARKS=OFF
	cmake --build --preset release --target cosdf-report

# docs/report-sample.md, written anew: the full report as it prints on this
# machine, on 2 threads, its first lines naming the build and the machine.
report-sample: report-build
	./build/release/tools/cosdf-report --threads 2 --out build/release/report-sample >build/release/report-sample.txt
	{ printf '%s\n\n' '# A full run of `cosdf-report`'; \
	  printf '%s\n%s\n\n' 'Written by `make report-sample`: the full report on 2 threads, as it printed;' \
	    'its first lines name the build and the machine.'; \
	  printf '```\n'; cat build/release/report-sample.txt; printf '```\n'; } >docs/report-sample.md

# The report's proofs, with Coq checking what they prove: the rounding
# errors in every mode, the polynomial's bound, extrema and values, the
# binary32 result and the thresholds.
proof: build
	bash cmake/install-deps.sh proof
	./build/release/tools/cosdf-prove --coq

# Benchmarks beside the peers; the table of ratios goes to bench/results.md.
bench: build
	./build/release/bench/cosdf-bench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
	  --benchmark_min_time=0.2 --benchmark_report_aggregates_only=true \
	  --results=bench/results.md
