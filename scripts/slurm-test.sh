#!/usr/bin/env bash
# The sweep of the README's Slurm example run as a job array on a one-machine
# cluster (slurm-wlm and munge, started here as root), with the stand-in for
# Modtran: its collected table must equal the one a local tarvelin-run gives.
# Every daemon started here is stopped at the end, whatever happens.
# Usage: slurm-test.sh BUILD_FOLDER (one holding cli/ and tests/stand_in/).
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(cd "${1:-build-core}" && pwd)"
repository="$PWD"

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: the Slurm test starts the cluster's daemons as root"
    exit 0
fi
for program in slurmctld slurmd sbatch munged mungekey; do
    command -v "$program" > /dev/null || { echo "no $program: scripts/install-deps.sh slurm"; exit 1; }
done

work="$(mktemp -d /tmp/tarvelin-slurm.XXXXXX)"
chmod 755 "$work"  # munged, run as munge, reaches its folder through it
state="$work/slurm"
mkdir -p "$state/ctld" "$state/d" "$work/munge"
pids=()
cleanup() {
    status=$?
    if [ -n "${SLURM_CONF:-}" ]; then
        timeout 20 scontrol shutdown > /dev/null 2>&1 || true
    fi
    sleep 1
    for pid in "${pids[@]}"; do
        kill "$pid" 2> /dev/null || true
    done
    for file in "$state/slurmctld.pid" "$state/slurmd.pid" "$work/munge/munged.pid"; do
        if [ -s "$file" ]; then
            kill "$(cat "$file")" 2> /dev/null || true
        fi
    done
    if [ "$status" -ne 0 ]; then
        echo "--- the cluster's logs:"
        tail -n 30 "$state"/*.log "$work"/munge/*.log 2> /dev/null || true
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT

# munge: its own key, socket and pid in the work folder.
mungekey -c -f -k "$work/munge/munge.key"
chown -R munge: "$work/munge"
chmod 755 "$work/munge"  # its socket is for everyone; the key stays its own
chmod 400 "$work/munge/munge.key"
runuser -u munge -- munged --key-file="$work/munge/munge.key" \
    --socket="$work/munge/munge.socket" --pid-file="$work/munge/munged.pid" \
    --log-file="$work/munge/munged.log" --seed-file="$work/munge/munged.seed"
for _ in $(seq 50); do [ -S "$work/munge/munge.socket" ] && break; sleep 0.1; done
munge --socket="$work/munge/munge.socket" -n | unmunge --socket="$work/munge/munge.socket" | grep -q 'STATUS: *Success'

host="$(hostname -s)"
export SLURM_CONF="$state/slurm.conf"
cat > "$SLURM_CONF" <<CONF
ClusterName=tarvelin
SlurmctldHost=$host
SlurmUser=root
AuthType=auth/munge
AuthInfo=socket=$work/munge/munge.socket
CredType=cred/munge
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
StateSaveLocation=$state/ctld
SlurmdSpoolDir=$state/d
SlurmctldPidFile=$state/slurmctld.pid
SlurmdPidFile=$state/slurmd.pid
SlurmctldLogFile=$state/slurmctld.log
SlurmdLogFile=$state/slurmd.log
SlurmctldPort=6917
SlurmdPort=6918
NodeName=$host CPUs=$(nproc) State=UNKNOWN
PartitionName=debug Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
slurmctld
slurmd
for _ in $(seq 100); do
    sinfo -h -o %T 2> /dev/null | grep -q idle && break
    sleep 0.2
done
sinfo -h -o %T | grep -q idle

# The sweep: decks from a template, the stand-in as Modtran.
export PATH="$build/cli:$build/tests/stand_in:$PATH"
export TARVELIN_MODTRAN="$build/tests/stand_in/modtran-stand-in"
export TARVELIN_MODTRAN_DATA="$work/data"
mkdir -p "$work/data" "$work/sweep"
cd "$work/sweep"
modtran-stand-in --example-deck > template.tp5
tarvelin-deck template.tp5 --sweep 2.VIS=5:40:5 --sweep 3.ANGLE=0:50:25 --out-dir decks --quiet

# The README's job script, as it stands there.
sed -n '/<!-- slurm-example -->/,/^```$/p' "$repository/README.md" | sed '1,2d;$d' > sweep.sbatch
grep -q -- '--shard' sweep.sbatch
mkdir -p runs
started=$(date +%s)
timeout 300 sbatch --wait --quiet sweep.sbatch
echo "The job array ran in $(( $(date +%s) - started )) s"
sed -n '/<!-- slurm-collect -->/,/^```$/p' "$repository/README.md" | sed '1,2d;$d' > collect.sh
bash collect.sh
test -s sweep.nc

# The same sweep on this machine alone.
tarvelin-run --manifest decks/manifest.csv --out-dir local --quiet
tarvelin-results --collect runs/runs-*-of-*.csv -o cluster.csv
tarvelin-results --collect local/runs.csv -o local.csv
rows=$(($(wc -l < local.csv) - 1))
if ! cmp -s cluster.csv local.csv; then
    diff cluster.csv local.csv | head -20
    echo "FAILED: the cluster's table differs from the local run's"
    exit 1
fi
[ "$rows" -eq $((24 * 21)) ] || { echo "FAILED: $rows rows, not $((24 * 21))"; exit 1; }
echo "The cluster's collected table equals the local run's: $rows rows of 24 runs"
echo "1 passed, 0 failed"
