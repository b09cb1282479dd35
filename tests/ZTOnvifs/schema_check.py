#!/usr/bin/env python3
"""Checks recorded SOAP requests against the ONVIF schemas with xmllint.

    schema_check.py WSDL_DIR REQUEST.xml...

Works on a temporary copy of WSDL_DIR (the reference files stay untouched):
the schemas inside the service descriptions are written out as files of
their own, imports naming web addresses point at the local copies, small
stand-ins replace the SOAP envelope, XOP and 2004 addressing schemas, and
two adjustments let libxml2 load onvif.xsd (see adjust_onvif). Each request's Body's first
child is validated against the schema of its namespace. Prints one line per
request ("ok <file> <element>" or "FAIL <file> ..." with xmllint's words)
and exits 1 when any failed, 2 when the schemas themselves do not load.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
from xml.dom import minidom

SOAP12 = "http://www.w3.org/2003/05/soap-envelope"

URLS = {
    "http://docs.oasis-open.org/wsn/b-2.xsd": "ext/b-2.xsd",
    "http://docs.oasis-open.org/wsn/t-1.xsd": "ext/t-1.xsd",
    "http://docs.oasis-open.org/wsrf/bf-2.xsd": "ext/bf-2.xsd",
    "http://docs.oasis-open.org/wsrf/r-2.xsd": "ext/r-2.xsd",
    "http://www.w3.org/2005/08/addressing/ws-addr.xsd": "ext/ws-addr.xsd",
    "http://www.w3.org/2001/xml.xsd": "ext/xml.xsd",
    "http://www.w3.org/2009/01/xml.xsd": "ext/xml.xsd",
    "https://www.w3.org/2005/05/xmlmime": "ext/xmlmime",
    "https://www.w3.org/2003/05/soap-envelope": "standin/soap-envelope.xsd",
    "https://www.w3.org/2004/08/xop/include": "standin/xop-include.xsd",
    "http://schemas.xmlsoap.org/ws/2004/08/addressing": "standin/addressing-2004.xsd",
}

# Namespace of a request element -> the schema holding it.
SCHEMAS = {
    "http://www.onvif.org/ver10/device/wsdl": "ver10/device/wsdl/devicemgmt.xsd",
    "http://www.onvif.org/ver10/media/wsdl": "ver10/media/wsdl/media.xsd",
    "http://www.onvif.org/ver20/media/wsdl": "ver20/media/wsdl/media.xsd",
    "http://www.onvif.org/ver20/ptz/wsdl": "ver20/ptz/wsdl/ptz.xsd",
    "http://www.onvif.org/ver20/imaging/wsdl": "ver20/imaging/wsdl/imaging.xsd",
    "http://www.onvif.org/ver20/analytics/wsdl": "ver20/analytics/wsdl/analytics.xsd",
    "http://www.onvif.org/ver10/events/wsdl": "ver10/events/wsdl/event.xsd",
    "http://docs.oasis-open.org/wsn/b-2": "ext/b-2.xsd",
    "http://schemas.xmlsoap.org/ws/2005/04/discovery": "ext/ws-discovery.xsd",
}

STANDINS = {
    "standin/soap-envelope.xsd": """<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="%s" elementFormDefault="qualified">
  <xs:complexType name="Envelope"><xs:sequence><xs:any processContents="lax" minOccurs="0" maxOccurs="unbounded"/></xs:sequence><xs:anyAttribute processContents="lax"/></xs:complexType>
  <xs:complexType name="Fault"><xs:sequence><xs:any processContents="lax" minOccurs="0" maxOccurs="unbounded"/></xs:sequence></xs:complexType>
</xs:schema>
""" % SOAP12,
    "standin/xop-include.xsd": """<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="http://www.w3.org/2004/08/xop/include" elementFormDefault="qualified">
  <xs:element name="Include"><xs:complexType><xs:sequence><xs:any processContents="lax" minOccurs="0" maxOccurs="unbounded"/></xs:sequence><xs:attribute name="href" type="xs:anyURI" use="required"/><xs:anyAttribute processContents="lax"/></xs:complexType></xs:element>
</xs:schema>
""",
    "standin/addressing-2004.xsd": """<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="http://schemas.xmlsoap.org/ws/2004/08/addressing" elementFormDefault="qualified">
  <xs:complexType name="EndpointReferenceType"><xs:sequence><xs:element name="Address" type="xs:anyURI"/><xs:any processContents="lax" minOccurs="0" maxOccurs="unbounded"/></xs:sequence><xs:anyAttribute processContents="lax"/></xs:complexType>
  <xs:element name="EndpointReference" type="tns:EndpointReferenceType" xmlns:tns="http://schemas.xmlsoap.org/ws/2004/08/addressing"/>
</xs:schema>
""",
}


def relink(path, root):
    """Imports naming web addresses point at the local files."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    here = os.path.dirname(path)

    def swap(m):
        url = m.group(2)
        if url in URLS:
            return '%s"%s"' % (m.group(1), os.path.relpath(os.path.join(root, URLS[url]), here))
        return m.group(0)

    text = re.sub(r'(schemaLocation=)"([^"]+)"', swap, text)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def schema_from_wsdl(wsdl):
    """The service description's schema as a file beside it, with the
    namespace declarations of the description carried over."""
    with open(wsdl, encoding="utf-8") as f:
        text = f.read()
    root = re.search(r"<wsdl:definitions\b[^>]*>", text, re.S)
    decls = dict(re.findall(r'(xmlns:\w+)="([^"]*)"', root.group(0))) if root else {}
    m = re.search(r"<xs:schema\b([^>]*)>(.*?)</xs:schema>", text, re.S)
    if not m:
        return None
    attrs, body = m.group(1), m.group(2)
    for k, v in decls.items():
        if k + "=" not in attrs:
            attrs += ' %s="%s"' % (k, v)
    out = os.path.splitext(wsdl)[0] + ".xsd"
    with open(out, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="utf-8"?>\n<xs:schema%s>%s</xs:schema>\n' % (attrs, body))
    return out


def adjust_onvif(path):
    """The two changes libxml2 needs to load onvif.xsd:
    - VideoSourceConfigurationOptionsExtension2 ends an optional element of
      the target namespace with a ##targetNamespace wildcard, which libxml2
      takes as not deterministic: the wildcard becomes ##other;
    - libxml2 skips a second import of one namespace, so the analytics
      schema would miss metadatastream.xsd: onvif.xsd includes it."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    pat = r'<xs:complexType name="VideoSourceConfigurationOptionsExtension2">.*?</xs:complexType>'
    text = re.sub(pat, lambda m: m.group(0).replace('namespace="##targetNamespace"', 'namespace="##other"'), text,
                  count=1, flags=re.S)
    text = text.replace('<xs:include schemaLocation="common.xsd"/>',
                        '<xs:include schemaLocation="common.xsd"/><xs:include schemaLocation="metadatastream.xsd"/>', 1)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def prepare(src):
    tmp = tempfile.mkdtemp(prefix="onvif-schemas-")
    root = os.path.join(tmp, "wsdl")
    shutil.copytree(src, root)
    for dirpath, _, files in os.walk(root):
        for name in files:
            os.chmod(os.path.join(dirpath, name), 0o644)
        os.chmod(dirpath, 0o755)
    os.makedirs(os.path.join(root, "standin"))
    for name, text in STANDINS.items():
        with open(os.path.join(root, name), "w") as f:
            f.write(text)
    for dirpath, _, files in os.walk(root):
        for name in files:
            if name.endswith(".wsdl"):
                schema_from_wsdl(os.path.join(dirpath, name))
    for dirpath, _, files in os.walk(root):
        for name in files:
            if name.endswith((".xsd", ".wsdl")) or name == "xmlmime":
                relink(os.path.join(dirpath, name), root)
    adjust_onvif(os.path.join(root, "ver10/schema/onvif.xsd"))
    return tmp, root


def body_child(path):
    """(namespace and tag, the Body's first child as a document of its own).
    The child takes every namespace declaration in scope: QName values such
    as a Probe's Types name prefixes the serialiser does not see."""
    doc = minidom.parse(path)
    env = doc.documentElement
    body = None
    for n in env.childNodes:
        if n.nodeType == n.ELEMENT_NODE and n.namespaceURI == SOAP12 and n.localName == "Body":
            body = n
    if body is None:
        return None, None
    child = next((n for n in body.childNodes if n.nodeType == n.ELEMENT_NODE), None)
    if child is None:
        return None, None
    for holder in (env, body):
        for name, value in holder.attributes.items():
            if (name == "xmlns" or name.startswith("xmlns:")) and not child.hasAttribute(name):
                child.setAttribute(name, value)
    return "{%s}%s" % (child.namespaceURI, child.localName), child.toxml().encode("utf-8")


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    tmp, root = prepare(sys.argv[1])
    failed = 0
    groups = {}  # schema -> [(request, element, part file)]
    try:
        for i, req in enumerate(sys.argv[2:]):
            tag, xml = body_child(req)
            if tag is None:
                print("FAIL %s no Body child" % req)
                failed += 1
                continue
            ns = tag[1:].split("}")[0]
            schema = SCHEMAS.get(ns)
            if not schema:
                print("FAIL %s no schema for %s" % (req, ns))
                failed += 1
                continue
            part = os.path.join(tmp, "part%04d.xml" % i)
            with open(part, "wb") as f:
                f.write(xml)
            groups.setdefault(schema, []).append((req, tag, part))
        for schema, items in groups.items():
            # One xmllint run per schema; it reports each file.
            r = subprocess.run(["xmllint", "--noout", "--schema", os.path.join(root, schema)] +
                               [p for _, _, p in items], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            if "failed to compile" in r.stdout:
                print("SCHEMA %s %s" % (schema, r.stdout.strip()))
                return 2
            for req, tag, part in items:
                if (part + " validates") in r.stdout:
                    print("ok %s %s" % (req, tag))
                    continue
                why = [l for l in r.stdout.splitlines() if l.startswith(part + ":")]
                print("FAIL %s %s %s" % (req, tag, " | ".join(why)))
                failed += 1
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
