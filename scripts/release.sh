#!/usr/bin/env bash
# release.sh: builds every deliverable from a clean copy of the last commit,
# without tests or benchmarks, into dist/: the .deb, both Windows zips, the
# web page as an archive, and SHA256SUMS of them. The version is the one of
# project() in CMakeLists.txt, which every file name carries; the files' time
# is the commit's (or SOURCE_DATE_EPOCH), so that the same commit gives the
# same files and sums wherever it is released. Needs what
# `scripts/provision/setup.sh test` installs.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/deliverables.sh
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "release.sh: the tree has uncommitted changes, which a release of the last commit would leave out" >&2
  exit 1
fi

# The commit is taken once: another one made meanwhile is not released.
commit=$(git rev-parse --short HEAD)
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct "$commit")}
scratch=$(mktemp -d /tmp/zhmi-release.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
git archive "$commit" | tar -x -C "$scratch"
build_deliverables "$scratch"
packages=$(deliverables "$scratch" | grep -E '\.(deb|zip|tar\.gz)$')

rm -rf dist
mkdir dist
while read -r file; do cp "$scratch/$file" dist/; done <<<"$packages"
(cd dist && sha256sum -- *.deb *.zip *.tar.gz >SHA256SUMS && cat SHA256SUMS)
echo "release.sh: dist/ holds the release of $commit"
