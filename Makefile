# Shorthands for the scripts in scripts/.
.PHONY: run test test-plain test-german test-asan test-core test-fuzz package bench fuzz clean

run:
	scripts/run.sh

test:
	scripts/test.sh

package:
	scripts/package.sh

test-plain test-german test-asan test-core test-fuzz:
	scripts/test.sh $(@:test-%=%)

bench:
	scripts/bench.sh

fuzz:
	scripts/fuzz.sh

clean:
	rm -rf build build-asan build-core build-package build-bench build-fuzz
