#!/bin/sh
# Makes the README's pictures of the teacher's hand-outs from a market played without a
# screen: the workbook's summary sheet (as gnumeric's ssconvert prints it) and a page of the
# class report (the PDF), each as a PNG under docs/.
#
# usage: scripts/handout-pictures.sh BUILD_DIR   (a build with -DBLAX_TESTS=ON)
set -eu
build=${1:?usage: scripts/handout-pictures.sh BUILD_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/decisions.csv" <<'CSV'
period,store,marginPercent[1],goodsOrdered[2],saleItems[3],advertising,staffChangeDepts134,borrow
1,1,45,2500,3,900,2,0
2,2,41.5,1800,0,350,-1,5000
3,3,33.3,4100,9,1200,0,0
5,1,30,3000,1,1500,0,0
7,2,38,2600,2,800,0,0
CSV
"$build/tests/export/make_journal" "$work" "$build/data/BIFACTRS.DAT" "$work/decisions.csv" 9
"$build/apps/blaxexport" --journal "$work/BIJOURNL.DB" --area A \
  --xlsx "$work/class.xlsx" --pdf "$work/debrief.pdf"

ssconvert --export-type=Gnumeric_pdf:pdf_assistant -O "sheet='Area A'" \
  "$work/class.xlsx" "$work/summary.pdf" 2>/dev/null
pdftoppm -r 80 -f 1 -l 1 -singlefile -png "$work/summary.pdf" "$root/docs/handout-summary"
pdftoppm -r 60 -f 2 -l 2 -singlefile -png "$work/debrief.pdf" "$root/docs/handout-page"
echo "docs/handout-summary.png, docs/handout-page.png"
