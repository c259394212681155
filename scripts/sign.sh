#!/usr/bin/env bash
# Authenticode signing of the Windows files we ship, with osslsigncode, when a certificate is given
# in the environment; without one it does nothing, and the files stay unsigned.
#   QM_SIGN_CERT      the certificate, with its chain (PEM or DER)
#   QM_SIGN_KEY       its private key (PEM or DER)
#   QM_SIGN_PASSWORD  the key's password, when the key is encrypted
# scripts/sign.sh check PE   tries the certificate on a scratch copy of PE: a clear error, before
#                            anything is written, when it cannot sign
# scripts/sign.sh FILE...    signs each file in place (SHA-256)
set -euo pipefail
[[ -n ${QM_SIGN_CERT:-}${QM_SIGN_KEY:-} ]] || exit 0

# The password goes through a file only we can read, not the command line. Without a terminal of
# its own (setsid), osslsigncode fails on an encrypted key whose password is wrong or missing
# instead of asking for it and waiting.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
password=()
if [[ -n ${QM_SIGN_PASSWORD:-} ]]; then
  (umask 077 && printf '%s' "$QM_SIGN_PASSWORD" >"$scratch/password")
  password=(-readpass "$scratch/password")
fi
sign() {  # IN OUT
  setsid -w osslsigncode sign -certs "$QM_SIGN_CERT" -key "$QM_SIGN_KEY" "${password[@]}" -h sha256 \
    -n "Quillmere Scilab gateway" -in "$1" -out "$2" </dev/null >/dev/null
}

if [[ ${1:-} == check ]]; then
  [[ -n ${QM_SIGN_CERT:-} && -n ${QM_SIGN_KEY:-} ]] ||
    { echo "sign: set both QM_SIGN_CERT and QM_SIGN_KEY to sign, or neither" >&2; exit 1; }
  for f in "$QM_SIGN_CERT" "$QM_SIGN_KEY"; do
    [[ -r $f ]] || { echo "sign: cannot read $f" >&2; exit 1; }
  done
  command -v osslsigncode >/dev/null || { echo "sign: osslsigncode is not installed" >&2; exit 1; }
  sign "$2" "$scratch/signed" 2>"$scratch/error" ||
    { echo "sign: $QM_SIGN_CERT with $QM_SIGN_KEY cannot sign: $(tail -n3 "$scratch/error")" >&2; exit 1; }
  exit 0
fi

for f in "$@"; do
  sign "$f" "$f.signed" || { rm -f "$f.signed"; echo "sign: cannot sign $f" >&2; exit 1; }
  mv "$f.signed" "$f"
done
