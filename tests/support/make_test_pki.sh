#!/usr/bin/env bash
# Test PKI for the fiscal HTTPS and signing tests, made at test time (no key is committed):
#   ca.pem                  the trusted test authority ("AC Teste Quorvix RFB v1")
#   cliente.p12             the company's A1 certificate: subject CN "EMPRESA TESTE LTDA:<CNPJ>",
#                           the CNPJ also in the ICP-Brasil otherName of the subjectAltName
#   cliente-legado.p12      the same, protected the old way (RC2/3DES, as older tools export it)
#   cliente.pem             its certificate alone
#   servidor.pem/.key       a server certificate for 127.0.0.1 and localhost, by the test authority
#   estranho-ca.pem, estranho.pem/.key   another authority and a 127.0.0.1 server certified by it
# Usage: make_test_pki.sh FOLDER, with the PKCS#12 password in QVX_PKI_SENHA and the CNPJ in
# QVX_PKI_CNPJ.
set -euo pipefail
out="$1"
: "${QVX_PKI_SENHA:?}" "${QVX_PKI_CNPJ:?}"
mkdir -p "$out"
cd "$out"
export OPENSSL_CONF=/dev/null

key() { openssl genpkey -quiet -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$1"; }

cat > ext.cnf <<EXT
[ca]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[cliente]
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature, nonRepudiation, keyEncipherment
extendedKeyUsage = clientAuth, emailProtection
subjectAltName = otherName:2.16.76.1.3.3;UTF8:${QVX_PKI_CNPJ}
[servidor]
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1, DNS:localhost
EXT

authority() {  # name, subject
    key "$1.key"
    openssl req -new -x509 -key "$1.key" -subj "$2" -days 30 -sha256 -extensions ca -config ext.cnf -out "$1.pem"
}
issue() {  # name, subject, authority, extensions
    key "$1.key"
    openssl req -new -key "$1.key" -subj "$2" -config ext.cnf -out "$1.csr" 2>/dev/null
    openssl x509 -req -in "$1.csr" -CA "$3.pem" -CAkey "$3.key" -CAcreateserial -days 30 -sha256 \
        -extfile ext.cnf -extensions "$4" -out "$1.pem" 2>/dev/null
    rm -f "$1.csr"
}

authority ca "/C=BR/O=ICP-Brasil/OU=Testes Quorvix/CN=AC Teste Quorvix RFB v1"
issue cliente "/C=BR/O=ICP-Brasil/OU=Testes Quorvix/OU=Certificado PJ A1/CN=EMPRESA TESTE LTDA:${QVX_PKI_CNPJ}" ca cliente
issue servidor "/C=BR/O=Quorvix/CN=127.0.0.1" ca servidor
authority estranho-ca "/C=BR/O=Estranha/CN=AC Estranha"
issue estranho "/C=BR/O=Estranha/CN=127.0.0.1" estranho-ca servidor

# The same company's certificate issued by the test authority but expired (made 60 days ago
# for 30 days), and one it signed itself: the authority refuses documents signed with either.
faketime -f -60d openssl x509 -req -in <(openssl req -new -key cliente.key \
    -subj "/C=BR/O=ICP-Brasil/OU=Testes Quorvix/OU=Certificado PJ A1/CN=EMPRESA TESTE LTDA:${QVX_PKI_CNPJ}" \
    -config ext.cnf 2>/dev/null) -CA ca.pem -CAkey ca.key -CAcreateserial -days 30 -sha256 \
    -extfile ext.cnf -extensions cliente -out cliente-vencido.pem 2>/dev/null
openssl req -new -x509 -key cliente.key -days 30 -sha256 \
    -subj "/C=BR/O=ICP-Brasil/OU=Testes Quorvix/CN=EMPRESA TESTE LTDA:${QVX_PKI_CNPJ}" -out cliente-autoassinado.pem
# Another company's certificate by the test authority.
issue cliente-outra "/C=BR/O=ICP-Brasil/OU=Testes Quorvix/CN=OUTRA EMPRESA LTDA:99888777000162" ca cliente
cp cliente-outra.key outra.key
for c in vencido autoassinado; do
    openssl pkcs12 -export -inkey cliente.key -in "cliente-$c.pem" -passout env:QVX_PKI_SENHA -out "cliente-$c.p12"
done
openssl pkcs12 -export -inkey outra.key -in cliente-outra.pem -passout env:QVX_PKI_SENHA -out cliente-outra.p12
rm -f outra.key cliente-outra.key

openssl pkcs12 -export -inkey cliente.key -in cliente.pem -certfile ca.pem -name "EMPRESA TESTE LTDA" \
    -passout env:QVX_PKI_SENHA -out cliente.p12
openssl pkcs12 -export -legacy -inkey cliente.key -in cliente.pem -certfile ca.pem \
    -passout env:QVX_PKI_SENHA -out cliente-legado.p12
# Only the PKCS#12 files hold the company's key.
rm -f cliente.key ca.key estranho-ca.key ca.srl estranho-ca.srl ext.cnf
