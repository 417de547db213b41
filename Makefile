# Front door of the build. PRESET picks the CMake preset (default, asan).
PRESET ?= default

.PHONY: deps build test mingw clean

deps:
	./scripts/install-deps.sh

build:
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET)

test: build
	ctest --preset $(PRESET)

# Cross-build of the system's folders for Windows x64.
mingw:
	cmake --preset mingw
	cmake --build --preset mingw

clean:
	rm -rf build
