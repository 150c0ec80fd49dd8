#!/bin/bash
# frames-side-by-side.sh: our receiver and TigerVNC's vncviewer on one meter, in one run.
#
# Both viewers get full-screen 1920x1080 Raw frames over anonymous TLS 1.2 with the cipher
# ADH-AES256-GCM-SHA384 on 127.0.0.1, each drawing into a window on an Xvfb 1920x1200x24 of
# its own:
#   ours  build/bin/test-sender (moving pattern, as many frames as asked for) and
#         `tralvic -directory FILE` connected to it over the ssl link;
#   peer  raw-rfb-server -S tls (this folder: RFB that sends nothing but Raw) and
#         vncviewer -SecurityTypes=TLSNone -PreferredEncoding=raw -AutoSelect=0 -FullColor.
# damage-meter (this folder) counts the full-window frames drawn into the viewer's window
# (XDamage), the time from the viewer's start to its first content, and the CPU of viewer,
# sender and Xvfb over the measured seconds. The cases alternate within each run (the
# order swaps from run to run), every process is started afresh for each case, and the
# summary gives medians over the runs and the ratios to the peer.
#
# Usage: frames-side-by-side.sh [options]
#   -n RUNS    runs, each measuring every case (3)
#   -t SECS    measured seconds per case (12)
#   -w SECS    warm-up after the first content, before measuring (6: vncviewer fades a
#              "Press F8" overlay in and out over its first seconds)
#   -b DIR     our programs (tralvic, test-sender) (build/bin of the project)
#   -o DIR     another build's programs, measured as the case "other" in the same
#              runs (say, main's build/bin, for a before and after); adds it to -c
#   -d N       X displays: N for ours, N+1 for the peer, N+2 for other (260); a number
#              another program holds is passed over for the next free one 3 up
#   -l JOBS    busy machine: JOBS processes that keep a core busy each, at ordinary
#              priority, for the whole run (0); `-l $(nproc)` keeps every core busy
#   -c CASES   comma list of ours, peer, other (ours,peer; other with -o)
#   -k         keep the work folder (logs) and print its path
# Needs (Debian): xvfb x11-utils iproute2 gcc libx11-dev libxdamage-dev libxfixes-dev
#   libssl-dev tigervnc-viewer. Not part of CI; a measurement to run by hand.
# Stops everything it starts, by pid.
set -u

RUNS=3 SECS=12 WARM=6 BIN="" OTHER="" BASE=260 BURNERS=0 CASES="" KEEP=0
while getopts "n:t:w:b:o:d:l:c:kh" o; do
  case $o in
    n) RUNS=$OPTARG ;; t) SECS=$OPTARG ;; w) WARM=$OPTARG ;; b) BIN=$OPTARG ;; o) OTHER=$OPTARG ;;
    d) BASE=$OPTARG ;; l) BURNERS=$OPTARG ;; c) CASES=$OPTARG ;; k) KEEP=1 ;;
    *) sed -n '2,/^set -u/p' "$0" | sed '$d;s/^# \{0,1\}//'; exit 2 ;;
  esac
done
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BIN=${BIN:-$ROOT/build/bin}
BIN=$(cd "$BIN" 2>/dev/null && pwd) || { echo "frames-side-by-side: no folder $BIN" >&2; exit 1; }
if [ -n "$OTHER" ]; then
  OTHER=$(cd "$OTHER" 2>/dev/null && pwd) || { echo "frames-side-by-side: no folder $OTHER" >&2; exit 1; }
fi
[ -n "$CASES" ] || CASES="ours,peer${OTHER:+,other}"

die() { echo "frames-side-by-side: $*" >&2; exit 1; }
IFS=, read -r -a CASELIST <<<"$CASES"
for c in "${CASELIST[@]}"; do
  case $c in ours|peer) ;; other) [ -n "$OTHER" ] || die "case other needs -o DIR" ;;
    *) die "unknown case '$c' (ours, peer, other)" ;; esac
done
for b in Xvfb xdpyinfo cc ss; do
  command -v $b >/dev/null || die "missing $b (apt-get install xvfb x11-utils gcc iproute2)"
done
case ",$CASES," in *,peer,*) command -v vncviewer >/dev/null || die "missing vncviewer (apt-get install tigervnc-viewer)" ;; esac
case ",$CASES," in *,ours,*) [ -x "$BIN/tralvic" ] && [ -x "$BIN/test-sender" ] || die "no tralvic and test-sender in $BIN" ;; esac
case ",$CASES," in *,other,*) [ -x "$OTHER/tralvic" ] && [ -x "$OTHER/test-sender" ] || die "no tralvic and test-sender in $OTHER" ;; esac

WORK=$(mktemp -d /tmp/frames-side-by-side.XXXXXX)
PIDS=()
stop_pid() { # TERM, then KILL after 5 s; forget the pid
  local p=$1 i q keep=()
  kill -TERM "$p" 2>/dev/null
  for i in $(seq 50); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$p" 2>/dev/null
  wait "$p" 2>/dev/null
  for q in "${PIDS[@]}"; do [ "$q" = "$p" ] || keep+=("$q"); done
  PIDS=("${keep[@]}")
}
stop_all() { local i; for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do stop_pid "${PIDS[$i]}"; done; }
finish() {
  stop_all
  if [ "$KEEP" = 1 ]; then echo "frames-side-by-side: logs in $WORK"; else rm -rf "$WORK"; fi
}
trap finish EXIT
trap 'exit 130' INT TERM

cc -O2 -Wall -o "$WORK/damage-meter" "$HERE/damage-meter.c" -lX11 -lXdamage -lXfixes ||
  die "cannot build damage-meter (apt-get install gcc libx11-dev libxdamage-dev libxfixes-dev)"
case ",$CASES," in *,peer,*)
  cc -O2 -Wall -o "$WORK/raw-rfb-server" "$HERE/raw-rfb-server.c" -lssl -lcrypto ||
    die "cannot build raw-rfb-server (apt-get install libssl-dev)" ;;
esac

wait_display() { local i; for i in $(seq 100); do xdpyinfo -display ":$1" >/dev/null 2>&1 && return 0; sleep 0.1; done; return 1; }
listening() { ss -ltn "sport = :$1" | grep -q LISTEN; }
wait_port() { local i; for i in $(seq 100); do listening "$1" && return 0; sleep 0.1; done; return 1; }
free_port() { local p; while :; do p=$((20000 + RANDOM % 20000)); listening $p || { echo $p; return; }; done; }
kv() { grep -oE "(^| )$2=[^ ]+" "$1" | head -1 | sed 's/^ //;s/^[^=]*=//;s/"//g'; }
cpu_of() { grep -oE "cpu pid=$2 comm=[^ ]+ pct=[^ ]+" "$1" | sed 's/.*pct=//'; }
# all cpus busy, in % of one core, between two /proc/stat samples
stat_cpu() { awk '/^cpu / {b = $2+$3+$4+$7+$8+$9; print b, b+$5+$6}' /proc/stat; }
host_pct() { awk -v n="$(nproc)" -v b0="$1" -v t0="$2" -v b1="$3" -v t1="$4" 'BEGIN {if (t1 > t0) printf "%.0f", 100*n*(b1-b0)/(t1-t0); else print "nan"}'; }
per_frame() { awk -v c="$1" -v f="$2" 'BEGIN {if (c ~ /^[0-9.]+$/ && f > 0) printf "%.2f", 10 * c / f; else print "nan"}'; }

display_taken() { [ -e "/tmp/.X11-unix/X$1" ] || [ -e "/tmp/.X$1-lock" ]; }
start_xvfb() { # $1: display number; sets XVFB
  Xvfb ":$1" -screen 0 1920x1200x24 -nolisten tcp -noreset >"$WORK/xvfb.$1.log" 2>&1 &
  XVFB=$!; PIDS+=("$XVFB")
  # Our own server or none: another program may take the number between the
  # check and the start, and a viewer must never draw on someone else's screen.
  wait_display "$1" && kill -0 "$XVFB" 2>/dev/null && return 0
  stop_pid "$XVFB"
  return 1
}
start_own_xvfb() { # $1: preferred display number; sets XVFB and DISP
  local d tries
  for tries in $(seq 20); do
    d=$(($1 + 3 * (tries - 1)))
    display_taken "$d" && continue
    start_xvfb "$d" && { DISP=$d; return 0; }
  done
  die "no free X display from :$1 on"
}

declare -A R # R[case,figure,run]
# One case: viewer and sender started afresh, the meter on the viewer's window.
measure() { # $1 case, $2 run
  local case=$1 run=$2 disp sender viewer name t0 m mrc hb0 ht0 hb1 ht1
  mkdir -p "$WORK/home.$case.$run"
  local home="$WORK/home.$case.$run"
  local bin=$BIN
  case $case in ours) disp=$BASE ;; peer) disp=$((BASE + 1)) ;; other) disp=$((BASE + 2)) bin=$OTHER ;; esac
  start_own_xvfb "$disp"; disp=$DISP
  local port; port=$(free_port)
  if [ "$case" != peer ]; then
    HOME=$home "$bin/test-sender" --port "$port" --size 1920x1080 --pattern gradient --fps 0 \
      >"$WORK/sender.$case.$run.log" 2>&1 &
    sender=$!; PIDS+=("$sender")
    wait_port "$port" || die "test-sender did not listen (see $WORK/sender.$case.$run.log; use -k)"
    echo "ANY $(id -un) 127.0.0.1:$port" >"$home/directory.txt"
    name="127.0.0.1:$port"
    read -r hb0 ht0 < <(stat_cpu)
    t0=$(date +%s%N)
    HOME=$home DISPLAY=:$disp "$bin/tralvic" -nosplash -directory "$home/directory.txt" \
      >"$WORK/viewer.$case.$run.log" 2>&1 &
    viewer=$!; PIDS+=("$viewer")
  else
    "$WORK/raw-rfb-server" -p "$port" -P grad -S tls -q -N side-by-side-peer \
      >"$WORK/sender.$case.$run.log" 2>&1 &
    sender=$!; PIDS+=("$sender")
    wait_port "$port" || die "raw-rfb-server did not listen"
    name=side-by-side-peer
    read -r hb0 ht0 < <(stat_cpu)
    t0=$(date +%s%N)
    HOME=$home DISPLAY=:$disp vncviewer -SecurityTypes=TLSNone -PreferredEncoding=raw -AutoSelect=0 \
      -FullColor "127.0.0.1::$port" >"$WORK/viewer.$case.$run.log" 2>&1 &
    viewer=$!; PIDS+=("$viewer")
  fi
  m="$WORK/meter.$case.$run.log"
  # In the background and waited for, so that INT and TERM stop the script at once.
  "$WORK/damage-meter" -d ":$disp" -n "$name" -T "$t0" -W "$WARM" -t "$SECS" -X 30 \
    -c "$viewer,$sender,$XVFB" >"$m" 2>&1 &
  local meter=$!; PIDS+=("$meter")
  wait "$meter"; mrc=$?
  read -r hb1 ht1 < <(stat_cpu)
  stop_pid "$meter"
  stop_pid "$viewer"
  stop_pid "$sender"
  stop_pid "$XVFB"
  [ "$mrc" = 0 ] || { cat "$m" >&2; die "the meter failed (rc $mrc) in run $run, case $case; logs with -k"; }
  R[$case,fps,$run]=$(kv "$m" fps)
  R[$case,first,$run]=$(kv "$m" first_content_s)
  R[$case,vcpu,$run]=$(cpu_of "$m" "$viewer")
  R[$case,scpu,$run]=$(cpu_of "$m" "$sender")
  R[$case,xcpu,$run]=$(cpu_of "$m" "$XVFB")
  R[$case,vms,$run]=$(per_frame "${R[$case,vcpu,$run]}" "${R[$case,fps,$run]}")
  R[$case,sms,$run]=$(per_frame "${R[$case,scpu,$run]}" "${R[$case,fps,$run]}")
  R[$case,host,$run]=$(host_pct "$hb0" "$ht0" "$hb1" "$ht1")
  printf 'run %s %-5s fps=%s first_content_s=%s viewer_cpu%%=%s (%s ms/frame) sender_cpu%%=%s (%s ms/frame) Xvfb_cpu%%=%s host_busy%%=%s\n' \
    "$run" "$case" "${R[$case,fps,$run]}" "${R[$case,first,$run]}" "${R[$case,vcpu,$run]}" "${R[$case,vms,$run]}" \
    "${R[$case,scpu,$run]}" "${R[$case,sms,$run]}" "${R[$case,xcpu,$run]}" "${R[$case,host,$run]}"
}

BURNPIDS=()
for i in $(seq "$BURNERS"); do
  bash -c 'while :; do :; done' &
  BURNPIDS+=($!); PIDS+=($!)
done
echo "frames-side-by-side: $RUNS run(s), $SECS s measured after ${WARM} s of warm-up, cases $CASES;" \
     "$(nproc) cpus, $BURNERS busy loop(s) of our own, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "  ours: $BIN; peer: $(vncviewer -h 2>&1 | grep -oE 'TigerVNC Viewer [^ ]+ +v[0-9.]+' | head -1)${OTHER:+; other: $OTHER}"

for run in $(seq "$RUNS"); do
  # Every other run the other way round, so that a drift of the machine's load
  # weighs on every case alike.
  order=("${CASELIST[@]}")
  if [ $((run % 2)) = 0 ]; then
    reversed=(); for ((i = ${#order[@]} - 1; i >= 0; i--)); do reversed+=("${order[$i]}"); done
    order=("${reversed[@]}")
  fi
  for case in "${order[@]}"; do measure "$case" "$run"; done
done
for p in "${BURNPIDS[@]}"; do stop_pid "$p"; done

median() { printf '%s\n' "$@" | grep -E '^[0-9.]+$' | sort -g | awk '{a[NR]=$1} END {if (NR==0) print "-"; else if (NR%2) print a[(NR+1)/2]; else printf "%.2f\n", (a[NR/2]+a[NR/2+1])/2}'; }
med() { local vals=() run; for run in $(seq "$RUNS"); do vals+=("${R[$1,$2,$run]:-}"); done; median "${vals[@]}"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (a ~ /^[0-9.]+$/ && b ~ /^[0-9.]+$/ && b > 0) printf "%.2fx", a / b; else print "-"}'; }

has_other=0; case ",$CASES," in *,other,*) has_other=1 ;; esac
echo "summary: medians of $RUNS run(s); ratios to the peer's figure"
if [ "$has_other" = 1 ]; then
  printf '  %-44s %10s %10s %8s %10s %8s\n' figure peer ours ratio other ratio
else
  printf '  %-44s %10s %10s %8s\n' figure peer ours ratio
fi
row() { # label figure
  local p o x; p=$(med peer "$2"); o=$(med ours "$2")
  if [ "$has_other" = 1 ]; then
    x=$(med other "$2")
    printf '  %-44s %10s %10s %8s %10s %8s\n' "$1" "$p" "$o" "$(ratio "$o" "$p")" "$x" "$(ratio "$x" "$p")"
  else
    printf '  %-44s %10s %10s %8s\n' "$1" "$p" "$o" "$(ratio "$o" "$p")"
  fi
}
row "full-window frames drawn per second" fps
row "viewer / receiver CPU per frame (ms)" vms
row "viewer / receiver CPU (% of a core)" vcpu
row "sender CPU per frame (ms)" sms
row "sender CPU (% of a core)" scpu
row "Xvfb CPU (% of a core)" xcpu
row "start to first content (s)" first
row "machine busy (% of one core, all cpus)" host
for c in ours other; do
  case ",$CASES," in *,$c,*) ;; *) continue ;; esac
  echo "  $c: test sender CPU per frame / receiver CPU per frame = $(ratio "$(med $c sms)" "$(med $c vms)")"
done
