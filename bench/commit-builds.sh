# Sourced by the benchmark drivers that build Purvane.exe from fixed commits beside the work tree.
# Set `bench` (the driver's name, for messages) and `build` (its build folder) before sourcing.
# The commits' sources live in detached worktrees below the build folder, which must be ignored by
# git so that they stay out of the project's own tree as git sees it.
root=${root:?set root before sourcing}
mkdir -p "$build"
if ! git -C "$root" check-ignore -q "$build/"; then
  echo "$bench: $build is not ignored by git; not putting worktrees there" >&2
  exit 1
fi

# A detached worktree of the commit at $1, made once and reused while it stays at that commit.
worktree() {
  local dir=$1 commit=$2 want
  want=$(git -C "$root" rev-parse --verify "$commit^{commit}")
  if [ -e "$dir/.git" ]; then
    if [ "$(git -C "$dir" rev-parse HEAD)" != "$want" ]; then
      echo "$bench: $dir is not at $commit; remove it (git worktree remove) and run again" >&2
      exit 1
    fi
    return
  fi
  git -C "$root" worktree prune
  git -C "$root" worktree add --quiet --detach "$dir" "$want" >/dev/null
}

# Configures the sources at $1 into $2 (tests ON or OFF as $3) and builds the targets that follow;
# the output goes to a log that is shown only when the build fails.
build_tree() {
  local src=$1 dir=$2 tests=$3
  shift 3
  local log=$dir.log
  if ! { cmake -S "$src" -B "$dir" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release -DPURVANE_BENCH=OFF \
           -DPURVANE_TESTS="$tests" &&
         cmake --build "$dir" -j"$(nproc)" --target "$@"; } >"$log" 2>&1; then
    echo "$bench: building $* from $src failed; the end of $log:" >&2
    tail -n 40 "$log" >&2
    exit 1
  fi
}
