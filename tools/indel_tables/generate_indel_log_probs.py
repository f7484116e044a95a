#!/usr/bin/env python3
"""Computes the heterozygous-indel test's two log-probability tables.

The test scores a read's observations (primary call, secondary call or N,
quality bin 5..60) under a one-allele model (noIndelLogProbs: 12 bins x 5
consensus codes x 17 observed codes) and a two-allele mixture model
(indelLogProbs: 12 bins x 15 mixture codes x 17 observed codes).  This script
builds every value from a few per-bin quantities (the model below) and writes
detect/indel_log_probs.cpp, the constant array of 4,080 values in the
detector's storage order.  It is a developer tool: nothing in the programs runs
it.  A test checks that it still writes exactly the checked-in file.

Regenerate (from the project root) after changing a parameter:
    python3 tools/indel_tables/generate_indel_log_probs.py > detect/indel_log_probs.cpp
Other uses:
    --csv              write table,bin,code,observed,value rows instead
    --check FILE       exit 1 unless FILE holds exactly the C++ output
    --check-csv FILE   exit 1 unless FILE holds exactly the values of --csv
                       (exit 77 when FILE is absent)

Model.  sigma() is the logistic function; per bin b:
  e_b        miscall rate 0.75 (1 - exp(-kappa ebar_b / 0.75)), ebar_b the mean
             phred error 10^(-q/10) over the qualities of the bin (0..5 for
             bin 5, b-4 .. min(b, 59) otherwise);
  s_b        spurious secondary peak on a correct call, sigma(logit s30 +
             shape_b); in a mixed trace sigma(logit s30 + shape_b + dmix);
  W_l(z)     letter of a spurious secondary peak behind primary l;
  M_c(x)     letter called when base c is miscalled; with probability h the
             true base then shows as the secondary call;
  sigma_b(l) detection of the second allele's peak of letter l,
             sigma(logit sig30(l) + g (b - 30));
  lambda_l   peak strength of a letter: of two alleles the primary is a1 with
             probability lambda(a1) / (lambda(a1) + lambda(a2));
  eps_b      a third letter called primary in a mixture, c_eps e_b^2, shared
             by the two other letters in proportion to lambda.
One-allele row of letter c (also the mixture codes AN CN GN NT, with the mixed
s_b): P(c,N) = (1-e)(1-s), P(c,z) = (1-e) s W_c(z); for x != c:
P(x,c) = e M_c(x) [h + (1-h) s W_x(c)], P(x,N) = e M_c(x) (1-h)(1-s),
P(x,z) = e M_c(x) (1-h) s W_x(z).  Consensus code NN: the mean of the four rows.
Mixture row of a1 != a2: primary a1 with probability (1-eps) lambda share, its
secondary is a2 with probability sigma_b(a2), else a spurious peak (mixed s_b,
W_a1); the same with the roles swapped; behind a third-letter primary x the
secondary is a1 or a2 (split by lambda) with the mean of their detections,
else a spurious peak (mixed s_b, W_x).  Mixture code NN: the mean over the 16
ordered letter pairs (equal letters: the one-allele mixed row).  Blank codes
AB CB GB TB: the mean over the letter X of the blank allele (1/4 each): X equal
to the letter gives the one-allele mixed row, else the mixture row with
lambda(X) scaled by omega.
Each row sums to 1 over the 16 real observed codes; observed code NN has a
fixed probability on top (0.001 one-allele, 0.0001 mixture).  Bin 5: every row
times rho5, except the two NN rows, which are times 1e-6.  Values are written
as ln of the probability to six significant digits.
"""

import math
import os
import sys

LETTERS = "ACGT"
COMPLEMENT = {"A": "T", "C": "G", "G": "C", "T": "A"}

BINS = list(range(5, 61, 5))
MIXTURE_CODES = "AB AC AG AN AT CB CG CN CT GB GN GT NN NT TB".split()
CONSENSUS_CODES = "AN CN GN NN TN".split()
OBSERVED_CODES = "AC AG AN AT CA CG CN CT GA GC GN GT NN TA TC TG TN".split()

# Fitted to the bin-30 values the test's behaviour rests on.
KAPPA = 1.667321311494021
LOGIT_S30 = -1.4670723319800854
W_A = {"C": 0.3563889216084733, "G": 0.3779124711350783, "T": 0.2656986072564484}
M_A = {"C": 0.3934530760096067, "G": 0.3738246390166296, "T": 0.23272228497376374}
H = 0.4600429120056575
LAMBDA = {"A": 1.0, "C": 2.0746386426428236, "G": 0.6230974101741844, "T": 0.5831866423010489}
LOGIT_SIG30 = {"A": 0.9663866155513529, "C": 0.9154506600183016,
               "G": 1.0598240731500148, "T": 1.0598240731500148}
DMIX = -0.016782103217945106
C_EPS = 0.19204475084576003
OMEGA = 1.0955164054313438

# Measured on real reads (24 clean mitochondrial reads of one base caller).
# shape_b for bins 5 .. 60, a non-increasing fit of the secondary-peak rates.
# Printed to five decimals these are 0.98044, 0.47579, 0.05021, 0, -1.21599,
# -3.62830, -5.23651, -6.56230; those rounded values change the last digit of
# 266 of the 4,080 values, so the fit is kept to seven decimals here.
SHAPE = [0.9804397, 0.9804397, 0.475787, 0.0502115, 0.0502115, 0.0,
         -1.2159886, -3.6283031, -3.6283031, -5.2365127, -6.562304, -6.562304]
# Secondary-letter counts behind primaries C, G and T, add-one smoothed into W.
SECONDARY_COUNTS = {"C": {"A": 44, "G": 59, "T": 139},
                    "G": {"A": 143, "C": 42, "T": 56},
                    "T": {"A": 139, "C": 77, "G": 107}}
# Detection of the second allele falls with quality (a real heterozygous read).
G = -0.14590777062952606

RHO5 = 0.619               # bin 5 rows are scaled by this
NN_SCALE5 = 1e-6           # ... and the two NN rows by this instead
NN_ONE_ALLELE = 0.001      # observed code NN, one-allele table
NN_MIXTURE = 0.0001        # observed code NN, mixture table


def secondary_weights():
    weights = {"A": dict(W_A)}
    for primary, counts in SECONDARY_COUNTS.items():
        total = sum(n + 1 for n in counts.values())
        weights[primary] = {z: (n + 1) / total for z, n in counts.items()}
    return weights


def miscall_weights():
    """M_A, and the others by strand symmetry."""
    m = {"A": dict(M_A)}
    m["T"] = {COMPLEMENT[x]: v for x, v in M_A.items()}
    m["C"] = {"A": M_A["C"], "G": M_A["T"], "T": M_A["G"]}
    m["G"] = {COMPLEMENT[x]: v for x, v in m["C"].items()}
    return m


W = secondary_weights()
M = miscall_weights()


def sigma(x):
    return 1.0 / (1.0 + math.exp(-x))


def mean_error(b):
    qualities = range(0, 6) if b == 5 else range(b - 4, min(b, 59) + 1)
    return sum(10 ** (-q / 10) for q in qualities) / len(qualities)


def add(row, code, p):
    row[code] = row.get(code, 0.0) + p


def mean_row(rows):
    out = {}
    for row in rows:
        for code, p in row.items():
            add(out, code, p / len(rows))
    return out


def one_allele_row(c, e, s):
    row = {c + "N": (1 - e) * (1 - s)}
    for z in LETTERS:
        if z != c:
            row[c + z] = (1 - e) * s * W[c][z]
    for x in LETTERS:
        if x == c:
            continue
        m = e * M[c][x]
        row[x + c] = m * (H + (1 - H) * s * W[x][c])
        row[x + "N"] = m * (1 - H) * (1 - s)
        for z in LETTERS:
            if z != c and z != x:
                row[x + z] = m * (1 - H) * s * W[x][z]
    return row


def spurious(row, primary, p, s):
    """Spreads p over the secondary calls of a spurious peak behind primary."""
    add(row, primary + "N", p * (1 - s))
    for z in LETTERS:
        if z != primary:
            add(row, primary + z, p * s * W[primary][z])


def mixture_row(a1, a2, e, s, detection, strength):
    row = {}
    eps = C_EPS * e * e
    pair = strength[a1] + strength[a2]
    for first, second in ((a1, a2), (a2, a1)):
        p = (1 - eps) * strength[first] / pair
        add(row, first + second, p * detection[second])
        spurious(row, first, p * (1 - detection[second]), s)
    thirds = [x for x in LETTERS if x not in (a1, a2)]
    third_strength = sum(strength[x] for x in thirds)
    seen = (detection[a1] + detection[a2]) / 2
    for x in thirds:
        p = eps * strength[x] / third_strength
        add(row, x + a1, p * strength[a1] / pair * seen)
        add(row, x + a2, p * strength[a2] / pair * seen)
        spurious(row, x, p * (1 - seen), s)
    return row


def bin_rows(b):
    """(mixture rows, one-allele rows) of bin b: code -> observed code -> p."""
    i = BINS.index(b)
    e = 0.75 * (1 - math.exp(-KAPPA * mean_error(b) / 0.75))
    s = sigma(LOGIT_S30 + SHAPE[i])
    s_mixed = sigma(LOGIT_S30 + SHAPE[i] + DMIX)
    detection = {l: sigma(LOGIT_SIG30[l] + G * (b - 30)) for l in LETTERS}

    one = {c + "N": one_allele_row(c, e, s) for c in LETTERS}
    one["NN"] = mean_row([one[c + "N"] for c in LETTERS])

    mixed = {c: one_allele_row(c, e, s_mixed) for c in LETTERS}
    mix = {}
    for a1 in LETTERS:
        for a2 in LETTERS:
            if a1 < a2:
                mix[a1 + a2] = mixture_row(a1, a2, e, s_mixed, detection, LAMBDA)
    for c in LETTERS:
        mix["NT" if c == "T" else c + "N"] = mixed[c]
    mix["NN"] = mean_row([mixed[a1] if a1 == a2 else mix[min(a1, a2) + max(a1, a2)]
                          for a1 in LETTERS for a2 in LETTERS])
    for c in LETTERS:
        rows = []
        for x in LETTERS:
            if x == c:
                rows.append(mixed[c])
            else:
                strength = dict(LAMBDA)
                strength[x] *= OMEGA
                rows.append(mixture_row(c, x, e, s_mixed, detection, strength))
        mix[c + "B"] = mean_row(rows)
    return mix, one


def table_rows():
    """(table, bin, code, observed, ln p) in storage order."""
    rows = {b: bin_rows(b) for b in BINS}
    out = []
    for table, which, codes, nn in (("indelLogProbs", 0, MIXTURE_CODES, NN_MIXTURE),
                                    ("noIndelLogProbs", 1, CONSENSUS_CODES, NN_ONE_ALLELE)):
        for b in BINS:
            for code in codes:
                row = rows[b][which][code]
                for observed in OBSERVED_CODES:
                    if observed == "NN":
                        p = nn
                    else:
                        p = row[observed]
                        if b == 5:
                            p *= NN_SCALE5 if code == "NN" else RHO5
                    out.append((table, b, code, observed, math.log(p)))
    return out


def text(value):
    return "%.6g" % value


def render_csv(rows):
    lines = ["table,bin,code,observed,value"]
    lines += ["%s,%d,%s,%s,%s" % (t, b, c, o, text(v)) for t, b, c, o, v in rows]
    return "\n".join(lines) + "\n"


def render_cpp(rows):
    values = [text(r[4]) for r in rows]
    assert len(values) == 4080
    out = [
        "// The heterozygous-indel test's two log-probability tables (see",
        "// indel_log_probs.h for the order).  Written by",
        "// tools/indel_tables/generate_indel_log_probs.py; regenerate, do not edit.",
        '#include "detect/indel_log_probs.h"',
        "",
        "namespace Varisift {",
        "",
        "const double kIndelLogProbConstants[4080] = {",
    ]
    n = len(OBSERVED_CODES)
    for first in range(0, len(rows), n):
        table, b, code = rows[first][:3]
        texts = values[first:first + n]
        out.append("    // %s, bin %d, %s" % (table, b, code))
        out.append("    " + ", ".join(texts[:9]) + ",")
        out.append("    " + ", ".join(texts[9:]) + ",")
    out += ["};", "", "}  // namespace Varisift", ""]
    return "\n".join(out)


def check(path, expected, what):
    with open(path) as f:
        actual = f.read()
    if actual == expected:
        return 0
    a, e = actual.splitlines(), expected.splitlines()
    shown = 0
    for i in range(max(len(a), len(e))):
        have = a[i] if i < len(a) else "<end of file>"
        want = e[i] if i < len(e) else "<end of file>"
        if have != want:
            print("%s:%d: has   %s\n%s:%d: model %s" % (path, i + 1, have, path, i + 1, want))
            shown += 1
            if shown == 20:
                break
    print("%s differs from the %s the model gives; regenerate it or mend the model" % (path, what))
    return 1


def main(argv):
    rows = table_rows()
    if len(argv) == 1:
        sys.stdout.write(render_cpp(rows))
        return 0
    if argv[1:] == ["--csv"]:
        sys.stdout.write(render_csv(rows))
        return 0
    if len(argv) == 3 and argv[1] == "--check":
        return check(argv[2], render_cpp(rows), "source")
    if len(argv) == 3 and argv[1] == "--check-csv":
        if not os.path.exists(argv[2]):
            print("reference table %s not present" % argv[2])
            return 77
        return check(argv[2], render_csv(rows), "values")
    sys.stderr.write("usage: %s [--csv | --check FILE | --check-csv FILE]\n" % argv[0])
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
