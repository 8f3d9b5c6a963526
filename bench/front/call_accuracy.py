#!/usr/bin/env python3
"""Call-edge accuracy of skern1 against clang's view of a C project.

  call_accuracy.py --bin BUILD/bin --truth TRUTH_CALLS.PY -C SRCDIR
                   [--skern-options "-dX -iDIR ..."] [--cc-flags "-DX -IDIR ..."]
                   FILE...

Runs skern1 (with the gcc profile beside it) over FILE... in SRCDIR and
reads its record file: every function-called record (kind 20) between a
function's definition (18) and its end (19) is an edge caller -> callee of
the file the definition is in (functions of library headers left out, as
the ground truth leaves out those of system headers). Runs the ground-truth script with its clang
back end over the same files and compares the (caller, file, callee) sets.
Prints precision, recall and a sample of the differences; exits 1 when
either is below --min (default 0.999).
"""
import argparse, os, struct, subprocess, sys, tempfile

def records(path):
    data = open(path, 'rb').read()
    i = 2 if data[:2] == b'\xc0\xff' else 0
    while i + 8 <= len(data):
        code, line, num = struct.unpack_from('<HHI', data, i)
        i += 8
        text = None
        if code & 0x8000:
            j = data.index(b'\0', i)
            text = data[i:j].decode('latin1')
            i = j + 1
        yield code & 0x1fff, line, num, text

def skern_edges(rec_path, lines=None):
    names, files, stack, library = {}, {}, [], set()
    edges, caller = set(), None
    kinds = {}   # number -> kind of its first record (function records only)
    for kind, line, num, text in records(rec_path):
        if kind in (1, 2, 4, 6):
            if text is not None:
                files[num] = text.split('#')[0]
            if kind == 4:
                library.add(num)
            if kind == 1:
                stack = [num]
            elif kind == 6:
                stack[-1:] = [num]
            else:
                stack.append(num)
            continue
        if kind == 3:
            if len(stack) > 1:
                stack.pop()
            continue
        if kind == 5:
            continue
        if text is not None and num not in names:
            names[num] = text.split('#')[0]
            kinds[num] = kind
        # The lines where a function is declared, defined, called or used.
        if lines is not None and kind in (16, 18, 20, 21, 82) and kinds.get(num) in (16, 18, 20, 21):
            lines.setdefault(names.get(num, '?'), set()).add(
                (os.path.basename(files.get(stack[-1], '?')), line))
        if kind in (18, 192):
            # Functions of the system headers are not the project's.
            caller = None if stack[-1] in library else (
                names.get(num, '?'), os.path.basename(files.get(stack[-1], '?')))
        elif kind == 19:
            caller = None
        elif kind == 20 and caller:
            edges.add((caller[0], caller[1], names.get(num, '?')))
    return edges

def truth_edges(truth, root, flags, files, lines):
    with tempfile.NamedTemporaryFile('r', suffix='.tsv') as out, \
         tempfile.NamedTemporaryFile('r', suffix='.tsv') as refs:
        subprocess.run([sys.executable, truth, '-b', 'clang', '--flags=' + flags, '-C', root,
                        '-e', out.name, '-r', refs.name] + files, cwd=root, check=True,
                       stderr=subprocess.DEVNULL)
        edges = set()
        for line in open(out.name):
            caller, callee, caller_file = line.rstrip('\n').split('\t')[:3]
            edges.add((caller, os.path.basename(caller_file), callee))
        for line in open(refs.name):
            name, kind, spell, exp = line.rstrip('\n').split('\t')[:4]
            # A name from a macro is at its expansion, one of a macro's
            # arguments where it is written: either line counts.
            at = []
            for loc in (exp, spell):
                f, _, n = loc.rpartition(':')
                if n.isdigit():
                    at.append((os.path.basename(f), int(n) % 65536))
            if at:
                lines.setdefault(name, []).append(tuple(at))
        return edges

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--bin', required=True)
    ap.add_argument('--truth', required=True)
    ap.add_argument('-C', '--root', required=True)
    ap.add_argument('--skern-options', default='')
    ap.add_argument('--cc-flags', default='')
    ap.add_argument('--min', type=float, default=0.999)
    ap.add_argument('--sample', type=int, default=20,
                    help='functions whose reference lines are compared')
    ap.add_argument('files', nargs='+')
    a = ap.parse_args()
    root = os.path.abspath(a.root)
    with tempfile.TemporaryDirectory() as tmp:
        rec = os.path.join(tmp, 'rec.tmp')
        cmd = [os.path.join(a.bin, 'skern1'), '-qview=' + rec, os.path.join(a.bin, 'profile-gcc.lnt')]
        cmd += a.skern_options.split() + a.files
        subprocess.run(cmd, cwd=root, stdout=subprocess.DEVNULL, check=False)
        our_lines = {}
        ours = skern_edges(rec, our_lines)
    truth_lines = {}
    truth = truth_edges(os.path.abspath(a.truth), root, a.cc_flags, a.files, truth_lines)
    both = ours & truth
    precision = len(both) / len(ours) if ours else 0.0
    recall = len(both) / len(truth) if truth else 0.0
    print('edges: skern %d, clang %d, common %d' % (len(ours), len(truth), len(both)))
    print('precision %.4f  recall %.4f' % (precision, recall))
    for label, diff in (('only skern', ours - truth), ('only clang', truth - ours)):
        for e in sorted(diff)[:15]:
            print('  %s: %s (%s) -> %s' % (label, e[0], e[1], e[2]))
    # Reference lines of a sample of the project's functions (fixed seed).
    import random
    defined = sorted({e[0] for e in truth} & set(our_lines))
    sample = random.Random(1).sample(defined, min(a.sample, len(defined)))
    lines_ok = 0
    for name in sample:
        mine, theirs = our_lines.get(name, set()), truth_lines.get(name, [])
        extra = sorted(l for l in mine if not any(l in t for t in theirs))
        missing = sorted(t[0] for t in theirs if not any(l in t for l in mine))
        if not extra and not missing:
            lines_ok += 1
        else:
            print('  lines of %s: only skern %s, only clang %s' % (name, extra[:5], missing[:5]))
    print('reference lines: %d of %d sampled functions agree' % (lines_ok, len(sample)))
    ok = precision >= a.min and recall >= a.min and lines_ok == len(sample)
    return 0 if ok else 1

if __name__ == '__main__':
    sys.exit(main())
