#!/usr/bin/env bash
# Makes the TLS files of the fake web server into $1: a test CA with a server certificate for
# 127.0.0.1, and a server certificate from another CA that no test trusts.
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"
cat > server.ext <<'EXT'
basicConstraints=CA:FALSE
subjectAltName=IP:127.0.0.1,DNS:localhost
EXT
for ca in test-ca unknown-ca; do
  openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=Lumovira $ca" \
    -keyout "$ca.key" -out "$ca.pem" 2>/dev/null
done
for pair in trusted:test-ca unknown:unknown-ca; do
  name=${pair%%:*}
  ca=${pair#*:}
  openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout "$name.key" -out "$name.csr" 2>/dev/null
  openssl x509 -req -in "$name.csr" -CA "$ca.pem" -CAkey "$ca.key" -CAcreateserial -days 3650 \
    -extfile server.ext -out "$name.pem" 2>/dev/null
done
rm -f ./*.csr ./*.srl server.ext test-ca.key unknown-ca.key
