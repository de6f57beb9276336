#!/usr/bin/env bash
# Starts a score server on a fresh database in DIR, fills it with a demo table
# through the game's own submission path, and prints the table page's URL.
# The server keeps running; its process id is in DIR/server.pid.
# Usage: demo-table.sh BUILD_DIR DIR
set -euo pipefail
build=$1
dir=$2
bin="$build/bin"
mkdir -p "$dir"
rm -f "$dir"/scores.db*
"$bin/vodovorot-scores" --listen 127.0.0.1:0 --db "$dir/scores.db" >"$dir/server.out" 2>"$dir/server.log" &
echo $! >"$dir/server.pid"
# A busy machine may take its time; a server that fails ends at once.
deadline=$((SECONDS + 60))
while [ "$SECONDS" -le "$deadline" ] && kill -0 "$(cat "$dir/server.pid")" 2>/dev/null; do
  grep -q '^listening on ' "$dir/server.out" 2>/dev/null && break
  sleep 0.05
done
base="http://$(sed -n 's/^listening on //p' "$dir/server.out")"
[ "$base" != "http://" ] || { echo "score server did not start" >&2; cat "$dir/server.log" >&2; exit 1; }

# Names and texts as the game lets them be typed: ten characters, none at or below "/".
while IFS='|' read -r name score add; do
  "$bin/vodovorot-scores-submit" --url "$base" --name "$name" --score "$score" --add "$add"
done <<'TABLE'
Акула|48210|Привет
<Щука>|35120|ура
Карп|29870|
Fisher|27400|gg
Барракуда|21055|Ещё;раз
Ёрш|18990|Ёлки:палки
Nemo|15320|=^_^=
Сом|12800|Москва
Окунь|9650|
Плотва|5400|Первый
TABLE
echo "$base/cgi/version.pl?prg=Finnaro&show&type=0"
