# Shorthands for the scripts in scripts/.
.PHONY: run test test-plain test-german test-asan test-core package bench clean

run:
	scripts/run.sh

test:
	scripts/test.sh

package:
	scripts/package.sh

test-plain test-german test-asan test-core:
	scripts/test.sh $(@:test-%=%)

bench:
	scripts/bench.sh

clean:
	rm -rf build build-asan build-core build-package build-bench
