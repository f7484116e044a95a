"""Reads a project before and after varisift rewrote it with Biopython's
independent ACE and PHD readers.

Usage: interop_check.py BEFORE_DIR AFTER_DIR ACE_NAME

Both ACE files must give the same contigs (names, bases, qualities, read
placements) and the same reads (names, bases, clip ranges, PHD names), the
tags of other programs must be the same, and every PHD file must give the
same records (names, comments, bases, qualities and peaks).  The program's
own consensus tags seen in the rewritten ACE file are printed, one per line:
"contig type start end".  Exit status 0 when everything agrees, 1 on a
difference (described on the standard error stream), 77 when Biopython is
not installed.
"""
import os
import sys

try:
    from Bio.Sequencing import Ace, Phd
except ImportError:
    sys.exit(77)

problems = []


def ace(path):
    with open(path) as handle:
        return Ace.read(handle)


def contig_view(contig):
    reads = [
        (r.rd.name, r.rd.sequence, (r.qa.qual_clipping_start, r.qa.qual_clipping_end,
                                    r.qa.align_clipping_start, r.qa.align_clipping_end),
         r.ds.phd_file if r.ds else None)
        for r in contig.reads
    ]
    placements = [(a.name, a.coru, a.padded_start) for a in contig.af]
    return (contig.name, contig.nbases, contig.sequence, list(contig.quality), placements, reads)


def tag_view(tag):
    return (tag.name, tag.tag_type, tag.program, tag.padded_start, tag.padded_end, tag.date,
            tuple(tag.comment), tuple(tag.info))


def foreign_tags(record):
    return sorted(tag_view(t) for c in record.contigs for t in (c.ct or []) if t.program != "variSift")


def phd_view(path):
    with open(path) as handle:
        return [(r.file_name, sorted(r.comments.items(), key=str), r.sites) for r in Phd.parse(handle)]


before_dir, after_dir, ace_name = sys.argv[1:4]
before = ace(os.path.join(before_dir, "edit_dir", ace_name))
after = ace(os.path.join(after_dir, "edit_dir", ace_name))
if (before.ncontigs, before.nreads) != (after.ncontigs, after.nreads):
    problems.append("AS counts differ")
before_contigs = [contig_view(c) for c in before.contigs]
after_contigs = [contig_view(c) for c in after.contigs]
if before_contigs != after_contigs:
    problems.append("contigs or reads differ")
if foreign_tags(before) != foreign_tags(after):
    problems.append("tags of other programs differ: %r / %r" % (foreign_tags(before), foreign_tags(after)))

phd_before = os.path.join(before_dir, "phd_dir")
for name in sorted(os.listdir(phd_before)):
    try:
        old = phd_view(os.path.join(phd_before, name))
        new = phd_view(os.path.join(after_dir, "phd_dir", name))
    except Exception as error:  # a file the reader refuses is a difference too
        problems.append("%s: %s" % (name, error))
        continue
    if old != new:
        problems.append("PHD file %s reads differently" % name)

for contig in after.contigs:
    for tag in contig.ct or []:
        if tag.program == "variSift":
            print(tag.name, tag.tag_type, tag.padded_start, tag.padded_end)

for problem in problems:
    print(problem, file=sys.stderr)
sys.exit(1 if problems else 0)
