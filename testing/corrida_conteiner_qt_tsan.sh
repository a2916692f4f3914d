#!/bin/sh
# Runs corrida_conteiner_qt_tsan with the suppressions file given: the sanitizer must stop it
# (exit 66) with a race report through QByteArray::replace from our writers' lines. Fails where the
# suppressions hide a race of ours made through a Qt container.
#   corrida_conteiner_qt_tsan.sh PROGRAM SUPPRESSIONS
programa=$1
supressoes=$2
[ -r "$supressoes" ] || { echo "suppressions file not readable: $supressoes"; exit 1; }
saida=$(TSAN_OPTIONS="suppressions=$supressoes:halt_on_error=1:exitcode=66" "$programa" 2>&1)
codigo=$?
falta=
[ "$codigo" -eq 66 ] || falta="exit code 66 (got $codigo)"
for texto in 'WARNING: ThreadSanitizer: data race' 'QByteArray::replace' 'corrida_conteiner_qt_tsan.cpp:'; do
  printf '%s\n' "$saida" | grep -qF "$texto" || falta="$falta${falta:+; }'$texto' in the report"
done
if [ -n "$falta" ]; then
  printf '%s\n' "$saida"
  echo "FAILED: the race through QByteArray::replace was not reported with $supressoes: missing $falta"
  exit 1
fi
echo "reported, as it must be: the race through QByteArray::replace, with $supressoes"
