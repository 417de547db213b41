# Front door of the build. PRESET picks the CMake preset (default, asan).
PRESET ?= default

.PHONY: deps build test bench mingw wine-check demo window-samples format format-check clean

deps:
	./scripts/install-deps.sh

build:
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET)

test: build
	ctest --preset $(PRESET)

# Benchmarks are programs of their own, built with the default preset and run one by one,
# then the whole-process measure of kelo print.
bench:
	cmake --preset default
	cmake --build --preset default
	@for program in build/default/bench/*; do echo "== $$program"; "$$program" || exit 1; done
	@echo "== scripts/bench_print.sh"; ./scripts/bench_print.sh

# The first printed label: builds, then prints the sample label on a virtual printer.
demo:
	./scripts/demo.sh

# Pictures of a property sheet, a wizard, a dialog and a message box of the headless window
# system, driven by the scripted user, in build/window-samples.
window-samples:
	cmake --preset default
	cmake --build --preset default --target window_samples
	mkdir -p build/window-samples
	build/default/tests/window_samples build/window-samples

# Cross-build of the system's folders for Windows x64; fails when a deliverable imports a DLL
# that is not Windows' own (cmake/windows_system_dlls.txt).
mingw:
	cmake --preset mingw
	cmake --build --preset mingw

# The Windows build run under Wine: deliverables loaded and called, colour output compared
# with the Linux build's (scripts/wine-check.sh; installs Wine on first use).
wine-check:
	./scripts/wine-check.sh

# The project's own C and C++ sources in the style of .clang-format (scripts/format.sh):
# format rewrites them, format-check only reports the files that would change and fails then.
format:
	./scripts/format.sh

format-check:
	./scripts/format.sh --check

clean:
	rm -rf build
