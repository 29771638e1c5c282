#!/usr/bin/env bash
# Peak memory of the runs that hold what they read, each under a small --max-memory, with
# /usr/bin/time: -n 10000000 on the 1 GiB realistic log, --stats on 20 M distinct names, and 70
# files of 40 MiB merged in time order. Every peak must stay under its bound.
#   bench/memory_bounds.sh BUILD_DIR [SCRATCH_DIR]   (SCRATCH_DIR: about 5.3 GB of logs)
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=${2:-$build/bench/memory-bounds}
kelpalog=$build/cli/kelpalog
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$scratch"

realistic=$build/bench/realistic-1GiB.log
[ -s "$realistic" ] || "$build/bench/kelpa_sample_log_writer" 1024 realistic >"$realistic"
names=$scratch/distinct-20M.log
[ -s "$names" ] || python3 "$here/distinct_names_log.py" 20000000 >"$names"
[ -s "$scratch/part69.log" ] || python3 - "$scratch" "$here/../examples/sample.log" <<'PY'
import sys
folder, sample = sys.argv[1], open(sys.argv[2], "rb").read()
for i in range(70):
    with open("%s/part%02d.log" % (folder, i), "wb") as f:
        f.write(sample * 3200)  # 40 MiB
PY

echo "processor: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), nproc $(nproc)"
measure() {  # bound, label, arguments...
  local bound=$1 label=$2
  shift 2
  /usr/bin/time -f "$label under $bound: peak %M KiB, %e s wall, %U s user, %S s system, exit %x" \
    "$kelpalog" --max-memory "$bound" "$@" >/dev/null 2>"$scratch/stderr" || true
  tail -n 1 "$scratch/stderr"
}
measure 64M "-n 10000000, 1 GiB realistic log" -n 10000000 "$realistic"
measure 32M "--stats, 20 M distinct names" --stats "$names"
measure 32M "--stats --jobs 1, 20 M distinct names" --stats --jobs 1 "$names"
measure 32M "70 files of 40 MiB merged" --format tsv "$scratch"/part*.log
echo "load: $(uptime)"
