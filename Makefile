# Thin wrapper over CMake.
# TUNE=1 builds the tuning build (the strong search's margins and reductions
# as UCI options) in a folder of its own.
ifeq ($(TUNE),1)
BUILD   ?= build-tune
TUNE_FLAG := -DTESSALINE_TUNE=ON
else
TUNE_FLAG := -DTESSALINE_TUNE=OFF
endif
BUILD   ?= build
ASAN    ?= build-asan
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX  ?= /usr/local

FUZZ_SECONDS ?= 600

.PHONY: all play test bench deb install clean fuzz fuzz-smoke web web-bench windows arm64

VERSION := $(shell sed -n 's/^project.Tessaline VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

# EXE=PATH (as a testing framework asks) builds the engine alone, without
# the test suite and what it needs, and copies it there.
ifeq ($(EXE),)
ALL_FLAGS := -DTESSALINE_TESTS=ON
else
ALL_FLAGS := -DTESSALINE_TESTS=OFF --target tessaline
endif
all:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(TUNE_FLAG) $(filter -D%,$(ALL_FLAGS)) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) $(filter-out -D%,$(ALL_FLAGS))
	@if [ -n "$(EXE)" ]; then cp $(BUILD)/tessaline "$(EXE)"; fi

# Build a Release engine and start it at the console, in the repository root
# where book.txt lives.
play:
	@echo "Building the engine in $(BUILD)/ ..."
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DTESSALINE_TESTS=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target tessaline
	@echo "Tessaline is ready. Type go to let it play White, or time to play White yourself; then moves like e2e4. help shows the move forms, quit leaves."
	@./$(BUILD)/tessaline

# Every test twice: a normal build, then under AddressSanitizer and
# UndefinedBehaviorSanitizer.
test:
	cmake -S . -B $(BUILD)-test -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD)-test -j $(JOBS)
	cd $(BUILD)-test && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DTESSALINE_SANITIZE=ON
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS)
	tests/fuzz/run.sh 20

# libFuzzer targets (clang): each runs FUZZ_SECONDS seconds.
fuzz:
	tests/fuzz/run.sh $(FUZZ_SECONDS)

fuzz-smoke:
	tests/fuzz/run.sh 20

# The page and its engine (WebAssembly in a Web Worker) in $(BUILD)/web/,
# with Debian's emscripten; skipped when emscripten is not installed.
web:
	@if ! command -v emcmake >/dev/null 2>&1; then \
	  echo "make web: skipped: emscripten is not installed (as root: apt-get install emscripten npm)"; \
	  exit 0; \
	fi; \
	emcmake cmake -S web -B $(BUILD)/web-build -DCMAKE_BUILD_TYPE=Release \
	  -DTESSALINE_WEB_OUT=$(abspath $(BUILD))/web >/dev/null && \
	cmake --build $(BUILD)/web-build -j $(JOBS) && \
	echo "The page is in $(BUILD)/web/: serve it with python3 -m http.server -d $(BUILD)/web, or open $(BUILD)/web/index.html"

# Nodes per second of the browser build's engine (in Node.js) against the
# native engine, over the bench positions.
web-bench: web
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DTESSALINE_TESTS=OFF >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target tessaline
	@test -f $(BUILD)/web/tessaline-worker.js || { echo "make web-bench: no browser build to measure"; exit 1; }
	node web/bench.cjs $(BUILD)/web/tessaline-worker.js $(BUILD)/tessaline 8 5

# Windows x86-64, cross-compiled with MinGW-w64 (installed when missing and
# run as root): $(BUILD)/windows/ gets tessaline.exe, tessaline-tool.exe and
# tessaline-$(VERSION)-windows-x86-64.zip (both programs, the book and a
# text on adding the engine to a GUI).
windows:
	@packaging/need.sh "make windows" x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64
	cmake -S . -B $(BUILD)/windows-build -DCMAKE_TOOLCHAIN_FILE=cmake/windows-x86-64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DTESSALINE_TESTS=OFF >/dev/null
	cmake --build $(BUILD)/windows-build -j $(JOBS)
	packaging/windows/pack.sh $(BUILD)/windows-build $(BUILD)/windows $(VERSION)

# Linux on 64-bit ARM (aarch64), cross-compiled and statically linked:
# $(BUILD)/arm64/tessaline and tessaline-tool.
arm64:
	@packaging/need.sh "make arm64" aarch64-linux-gnu-g++ g++-aarch64-linux-gnu
	cmake -S . -B $(BUILD)/arm64-build -DCMAKE_TOOLCHAIN_FILE=cmake/linux-arm64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DTESSALINE_TESTS=OFF -DCMAKE_EXE_LINKER_FLAGS=-static >/dev/null
	cmake --build $(BUILD)/arm64-build -j $(JOBS)
	mkdir -p $(BUILD)/arm64
	cp $(BUILD)/arm64-build/tessaline $(BUILD)/arm64-build/tessaline-tool $(BUILD)/arm64/
	@echo "$(BUILD)/arm64/tessaline"

bench:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DTESSALINE_TESTS=OFF >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target tessaline-tool
	./$(BUILD)/tessaline-tool bench
	@echo "perft of the strong search's board: start position, depth 7 (published 3195901860)"
	@out=$$(./$(BUILD)/tessaline-tool perft "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1" 7) && echo "$$out" | tail -n 3
	@echo "perft of the strong search's board: Kiwipete, depth 5 (published 193690690)"
	@out=$$(./$(BUILD)/tessaline-tool perft "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1" 5) && echo "$$out" | tail -n 3

# A Debian package (programs, book, manual pages, xboard plugin file) in $(BUILD)/.
deb:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DTESSALINE_TESTS=OFF >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && cpack -G DEB

install:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DTESSALINE_TESTS=OFF -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD)-test $(ASAN) build-fuzz
