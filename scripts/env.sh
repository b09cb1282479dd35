# Sourced by the build scripts: one place for build folders and ccache.
ZT_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export CCACHE_BASEDIR="$ZT_ROOT"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime,pch_defines
export ZT_JOBS=${ZT_JOBS:-$(nproc)}
zt_configure() { # <build dir> <cmake args...>
  local dir=$1; shift
  local launcher=()
  # With ccache, no precompiled headers: they hold their checkout's absolute
  # paths, so a fresh clone would miss the cache for every object over them.
  command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
    -DCMAKE_DISABLE_PRECOMPILE_HEADERS=${ZT_NO_PCH:-ON})
  cmake -S "$ZT_ROOT" -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
}
