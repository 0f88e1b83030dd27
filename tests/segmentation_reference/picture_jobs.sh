# Sourced by the test scripts: fills `pictures` with "NAME MODEL" for every row of pictures.txt.
pictures=()
while read -r name model _; do
  case $name in '' | '#'*) continue ;; esac
  pictures+=("$name $model")
done < "$(dirname "${BASH_SOURCE[0]}")/pictures.txt"
