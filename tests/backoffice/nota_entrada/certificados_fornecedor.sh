#!/usr/bin/env bash
# Suppliers' signing certificates, made at test time (no key is committed), each as a PKCS#12
# file protected with QVX_SENHA:
# valid from yesterday for 30 days unless said otherwise:
#   emitente.p12    by the test authority, CNPJ QVX_CNPJ in the ICP-Brasil otherName and the CN
#   nome.p12        by the test authority, CNPJ QVX_CNPJ in the CN only
#   outra.p12       by the test authority, another company's CNPJ (QVX_CNPJ_OUTRA) in both
#   propria.p12     self-signed on the spot, with the supplier's name and no CNPJ
#   vencido.p12     by the test authority, CNPJ QVX_CNPJ, valid only in January 2020
#   forjado.p12     self-signed as anyone can make one, CNPJ QVX_CNPJ in the otherName and the CN
#   servidor.p12    by the test authority, CNPJ QVX_CNPJ in both, a TLS server's (serverAuth)
#   autoridade.p12  by the test authority, CNPJ QVX_CNPJ in both, an authority's (CA:TRUE)
# as genuine suppliers' are, under an intermediate authority of the test authority:
#   cadeia.p12          emitente's, issued by intermediaria.pem ("AC Intermediaria Fornecedores")
#   cadeia-vencida.p12  the same, by intermediaria-vencida.pem (valid only in January 2020)
#   cadeia-naoca.p12    the same, by naoca.pem, a certificate of the test authority that is no
#                       authority (CA:FALSE)
#   cadeia.p7b          the test authority and the intermediate as one PKCS#7 bundle (DER), and
#                       cadeia-pem.p7b the same in PEM; intermediaria.der the intermediate in DER
#   intermediaria-outra.pem  another authority of the intermediate's name and another key
# and raizes/ca.pem, the test authority alone: the folder of roots the shop trusts.
# Usage: certificados_fornecedor.sh FOLDER
set -euo pipefail
: "${QVX_SENHA:?}" "${QVX_CNPJ:?}" "${QVX_CNPJ_OUTRA:?}"
mkdir -p "$1"
cd "$1"
export OPENSSL_CONF=/dev/null

cat > ext.cnf <<EXT
[ca]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
[emitente]
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature, nonRepudiation
subjectAltName = otherName:2.16.76.1.3.3;UTF8:${QVX_CNPJ}
[outra]
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature, nonRepudiation
subjectAltName = otherName:2.16.76.1.3.3;UTF8:${QVX_CNPJ_OUTRA}
[simples]
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature, nonRepudiation
[naoca]
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature, nonRepudiation
[servidor]
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = otherName:2.16.76.1.3.3;UTF8:${QVX_CNPJ}
[autoridade]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign, digitalSignature
subjectAltName = otherName:2.16.76.1.3.3;UTF8:${QVX_CNPJ}
EXT

key() { openssl genpkey -quiet -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$1"; }
p12() { openssl pkcs12 -export -inkey "$1.key" -in "$1.pem" -passout env:QVX_SENHA -out "$1.p12"; rm -f "$1.key"; }
ontem="$(date -u -d '-1 day' '+%Y-%m-%d %H:%M:%S')"
# name, subject, extensions, [moment it is made; yesterday by default], [issuer; ca by default],
# [days; 30 by default]: the certificate alone (its key kept beside it)
certificate() {
    key "$1.key"
    openssl req -new -key "$1.key" -subj "$2" -config ext.cnf -out "$1.csr"
    faketime "${4:-$ontem}" openssl x509 -req -in "$1.csr" -CA "${5:-ca}.pem" -CAkey "${5:-ca}.key" -CAcreateserial \
        -days "${6:-30}" -sha256 -extfile ext.cnf -extensions "$3" -out "$1.pem" 2>/dev/null
    rm -f "$1.csr"
}
issue() {  # as certificate, then the PKCS#12 file, the key dropped
    certificate "$@"
    p12 "$1"
}

key ca.key
faketime "2019-12-01 00:00:00" openssl req -new -x509 -key ca.key -subj "/C=BR/O=ICP-Brasil/CN=AC Teste Fornecedores" \
    -days 3650 -sha256 -extensions ca -config ext.cnf -out ca.pem
issue emitente "/C=BR/O=ICP-Brasil/OU=Certificado PJ A1/CN=DISTRIBUIDORA SUL LTDA:${QVX_CNPJ}" emitente
issue nome "/C=BR/O=ICP-Brasil/OU=Certificado PJ A1/CN=DISTRIBUIDORA SUL LTDA:${QVX_CNPJ}" simples
issue outra "/C=BR/O=ICP-Brasil/OU=Certificado PJ A1/CN=OUTRA EMPRESA LTDA:${QVX_CNPJ_OUTRA}" outra
issue vencido "/C=BR/O=ICP-Brasil/OU=Certificado PJ A1/CN=DISTRIBUIDORA SUL LTDA:${QVX_CNPJ}" emitente "2020-01-01 00:00:00"
key propria.key
faketime "$ontem" openssl req -new -x509 -key propria.key -subj "/C=BR/O=DISTRIBUIDORA SUL LTDA/CN=DISTRIBUIDORA SUL LTDA" -days 30 \
    -sha256 -config ext.cnf -extensions simples -out propria.pem
p12 propria
key forjado.key
faketime "$ontem" openssl req -new -x509 -key forjado.key -subj "/C=BR/O=ICP-Brasil/CN=DISTRIBUIDORA SUL LTDA:${QVX_CNPJ}" \
    -days 30 -sha256 -config ext.cnf -extensions emitente -out forjado.pem
p12 forjado
issue servidor "/C=BR/O=ICP-Brasil/OU=Servidor/CN=DISTRIBUIDORA SUL LTDA:${QVX_CNPJ}" servidor
issue autoridade "/C=BR/O=ICP-Brasil/CN=DISTRIBUIDORA SUL LTDA:${QVX_CNPJ}" autoridade
emitente="/C=BR/O=ICP-Brasil/OU=Certificado PJ A1/CN=DISTRIBUIDORA SUL LTDA:${QVX_CNPJ}"
certificate intermediaria "/C=BR/O=ICP-Brasil/CN=AC Intermediaria Fornecedores" ca "2019-12-02 00:00:00" ca 3650
certificate intermediaria-vencida "/C=BR/O=ICP-Brasil/CN=AC Intermediaria Vencida" ca "2020-01-01 00:00:00" ca 30
certificate naoca "/C=BR/O=ICP-Brasil/CN=AC Intermediaria Sem Poderes" naoca "2019-12-02 00:00:00" ca 3650
issue cadeia "$emitente" emitente "$ontem" intermediaria
issue cadeia-vencida "$emitente" emitente "$ontem" intermediaria-vencida
issue cadeia-naoca "$emitente" emitente "$ontem" naoca
openssl crl2pkcs7 -nocrl -certfile ca.pem -certfile intermediaria.pem -outform DER -out cadeia.p7b
openssl crl2pkcs7 -nocrl -certfile ca.pem -certfile intermediaria.pem -out cadeia-pem.p7b
openssl x509 -in intermediaria.pem -outform DER -out intermediaria.der
# another authority under the same name as the intermediate, with a key of its own
certificate intermediaria-outra "/C=BR/O=ICP-Brasil/CN=AC Intermediaria Fornecedores" ca "2019-12-02 00:00:00" ca 3650
mkdir -p raizes
cp ca.pem raizes/ca.pem
rm -f ./*.key ./*.srl ext.cnf
