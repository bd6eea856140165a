# The two entry points of the project. Both install what is missing first.
#   make test  - build with the dev preset (ASan + UBSan) and run every test
#   make demo  - build with the release preset and acquire from a simulated plate scanner

JOBS ?= $(shell nproc)

# ccache: paths below the clone hash alike, so every clone and work tree shares one cache.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true
export CCACHE_MAXSIZE ?= 20G

.PHONY: deps test demo build-dev build-release clean

deps:
	bash scripts/install-deps

build-dev: deps
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)

test: build-dev
	ctest --preset dev -j $(JOBS)

build-release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

demo: build-release
	bash scripts/run-demo build/release

clean:
	rm -rf build
