#!/usr/bin/python3
"""Parses an XML report with xml.dom.minidom and lists what each contig
element holds, one line per element: "CONTIG name", "REFERENCE name", then
for every block "BLOCK name" followed by its elements' values, the words of
each element's text joined by single blanks.  The empty marked_indel block
and the indel_site block, which have no text-report counterpart of the same
content, are left out.  A document that does not parse ends with status 1."""
import sys
import xml.dom.minidom

LEFT_OUT = {"block-marked_indel", "block-indel_site"}


def text(node):
    return "".join(child.data for child in node.childNodes
                   if child.nodeType == child.TEXT_NODE)


def elements(node):
    return [child for child in node.childNodes if child.nodeType == child.ELEMENT_NODE]


def main():
    try:
        document = xml.dom.minidom.parse(sys.argv[1])
    except Exception as error:  # any parser failure: the document is not well formed
        print("not well formed: %s" % error)
        return 1
    report = document.documentElement
    for contig in report.getElementsByTagName("contig"):
        for child in elements(contig):
            if child.tagName == "contig_name":
                print("CONTIG " + text(child))
            elif child.tagName == "reference_name":
                print("REFERENCE " + text(child))
            elif child.tagName.startswith("block-") and child.tagName not in LEFT_OUT:
                print("BLOCK " + child.tagName[len("block-"):])
                for entry in elements(child):
                    print(" ".join(text(entry).split()))
    return 0


sys.exit(main())
