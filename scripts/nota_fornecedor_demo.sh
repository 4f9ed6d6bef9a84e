#!/usr/bin/env bash
# The demo supplier's NF-e, signed for this installation: db/demo/nfe_fornecedor_demo.xml
# carries the document and its authorisation with the signature left blank; a certificate
# naming the supplier (its CNPJ in the common name and in the ICP-Brasil identification) is
# made here, valid since before the document's emission, the document signed with it and the
# key thrown away. No key is kept or shipped: each installation has a signature of its own.
# Usage: nota_fornecedor_demo.sh OUTPUT_FILE
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
modelo="$root/db/demo/nfe_fornecedor_demo.xml"
saida="${1:?informe o arquivo da nota}"
cnpj=22333444000181
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export OPENSSL_CONF=/dev/null

cat > "$tmp/ext.cnf" <<EXT
[req]
distinguished_name = dn
[dn]
[fornecedor]
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature, nonRepudiation
subjectAltName = otherName:2.16.76.1.3.3;UTF8:${cnpj}
EXT
(umask 077; openssl genpkey -quiet -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$tmp/chave.pem")
# the document was emitted on 2026-12-01: the certificate is valid from a month before
faketime "2026-11-01 00:00:00" openssl req -new -x509 -key "$tmp/chave.pem" -days 3650 -sha256 \
  -subj "/C=BR/O=ICP-Brasil/OU=Certificado PJ A1/CN=DISTRIBUIDORA DEMONSTRACAO LTDA:${cnpj}" \
  -config "$tmp/ext.cnf" -extensions fornecedor -out "$tmp/certificado.pem"
xmlsec1 --sign --privkey-pem "$tmp/chave.pem,$tmp/certificado.pem" \
  --id-attr:Id "http://www.portalfiscal.inf.br/nfe:infNFe" --output "$tmp/assinada.xml" "$modelo"
# the authorisation vouches for the digest it names
digest="$(sed -n 's:.*<DigestValue>\([^<]*\)</DigestValue>.*:\1:p' "$tmp/assinada.xml")"
[ -n "$digest" ] || { echo "A assinatura da nota de demonstração não foi gerada." >&2; exit 1; }
sed -e "s:<digVal/>:<digVal>${digest}</digVal>:" -e "s:<digVal></digVal>:<digVal>${digest}</digVal>:" "$tmp/assinada.xml" > "$tmp/nota.xml"
mkdir -p "$(dirname "$saida")"
mv "$tmp/nota.xml" "$saida"
