#!/bin/sh
# Makes a throw-away certificate authority and a server certificate that it signs, for the
# stand-in help desk on this machine: valid for localhost, 127.0.0.1 and ::1, for two days.
#
#   helpdesk/scripts/make-test-ca.sh FOLDER [NAME...]
#
# Each NAME is a further host name the server's certificate is valid for (a test's own host
# behind a proxy, which the client reaches by name, never by a loopback address).
#
# writes into FOLDER (made if missing):
#   ca.pem          the authority's certificate: what a test trusts, and only for the test
#   server.pem      the server's certificate followed by the authority's (the chain to serve)
#   server-key.pem  the server's private key
# The authority's own key is deleted at the end, so nothing else can ever be signed with it.
# Never install ca.pem into the machine's own trust store.
set -eu

if [ $# -lt 1 ]; then
    echo "usage: $0 FOLDER [NAME...]" >&2
    exit 2
fi
folder=$1
shift
names="DNS:localhost,IP:127.0.0.1,IP:::1"
for name in "$@"; do
    names="$names,DNS:$name"
done
mkdir -p "$folder"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
umask 077

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
    -subj "/CN=Orvanekf throw-away test CA" \
    -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -keyout "$work/ca-key.pem" -out "$folder/ca.pem" 2>/dev/null

openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -subj "/CN=localhost" -keyout "$folder/server-key.pem" -out "$work/server.csr" 2>/dev/null

cat > "$work/server.ext" <<END
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=serverAuth
subjectAltName=$names
END
openssl x509 -req -in "$work/server.csr" -CA "$folder/ca.pem" -CAkey "$work/ca-key.pem" \
    -CAserial "$work/ca.srl" -CAcreateserial -days 2 -extfile "$work/server.ext" -out "$work/server-only.pem" 2>/dev/null
cat "$work/server-only.pem" "$folder/ca.pem" > "$folder/server.pem"
chmod 644 "$folder/ca.pem" "$folder/server.pem"
