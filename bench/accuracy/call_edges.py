#!/usr/bin/env python3
"""Precision and recall of skern1's call events against clang's calls.

  call_edges.py [--flags="FLAGS"] [--profile=FILE] [--skern1=PROGRAM] [-C DIR] FILE...

Runs skern1 on the modules (the profile first, then the project's -d/-i
flags given in gcc's spelling) keeping its record file, and takes every
call record (kinds 20 and 21) inside a function definition (18 ... 19) as a
caller -> callee pair. The reference pairs come from truth_calls.py -b clang
over the same files and flags. Pairs are compared by plain names; the
misses and the false pairs are listed, most frequent callee first.
"""
import argparse, collections, os, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TRUTH = os.environ.get('TRUTH_CALLS', '/work/shared/tools/truth_calls.py')
K_FUNCTION_DEF, K_FUNCTION_END, K_CALL, K_IMPLICIT = 18, 19, 20, 21
KIND_MASK, HAS_TEXT = 0x1FFF, 0x8000


def records(data):
    """The (kind, number, text) of each record of a record file."""
    i = 2 if data[:2] == b'\xc0\xff' else 0
    while i + 8 <= len(data):
        code = data[i] | data[i + 1] << 8
        number = int.from_bytes(data[i + 4:i + 8], 'little')
        i += 8
        text = None
        if code & HAS_TEXT:
            end = data.find(b'\0', i)
            if end < 0:
                break
            text = data[i:end].decode('latin-1')
            i = end + 1
        yield code & KIND_MASK, number, text


def skern_pairs(data):
    """caller -> callee pairs of the call records within definitions."""
    names, pairs, caller = {}, set(), None
    for kind, number, text in records(data):
        if text is not None and kind not in (1, 2, 4, 5, 6) and number not in names:
            names[number] = text.split('#', 1)[0]
        if kind == K_FUNCTION_DEF:
            caller = names.get(number)
        elif kind == K_FUNCTION_END:
            caller = None
        elif kind in (K_CALL, K_IMPLICIT) and caller and number in names:
            pairs.add((caller, names[number]))
    return pairs


def skern_options(flags):
    """gcc's -D/-U/-I flags in skern1's spelling; others are dropped."""
    out = []
    for f in flags:
        for gcc, ours in (('-D', '-d'), ('-U', '-u'), ('-I', '-i')):
            if f.startswith(gcc) and len(f) > 2:
                out.append(ours + f[2:])
    return out


def truth_pairs(files, flags, root):
    with tempfile.NamedTemporaryFile(suffix='.tsv') as edges:
        cmd = [sys.executable, TRUTH, '-b', 'clang', '--flags=' + ' '.join(flags), '-C', root,
               '-e', edges.name] + files
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
        pairs = set()
        for line in open(edges.name):
            cols = line.rstrip('\n').split('\t')
            if len(cols) >= 2 and not line.startswith('#') and cols[0] != 'caller':
                pairs.add((cols[0], cols[1]))
        return pairs


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--flags', default='')
    ap.add_argument('--profile', default=os.path.join(HERE, '../../build/native/bin/profile-gcc.lnt'))
    ap.add_argument('--skern1', default=os.path.join(HERE, '../../build/native/bin/skern1'))
    ap.add_argument('-C', dest='root', default=os.getcwd())
    ap.add_argument('--show', type=int, default=15)
    ap.add_argument('files', nargs='+')
    a = ap.parse_args()
    root = os.path.abspath(a.root)
    files = [os.path.abspath(f) for f in a.files]
    flags = a.flags.split()
    with tempfile.TemporaryDirectory(prefix='edges.') as tmp:
        rec = os.path.join(tmp, 'rec.tmp')
        cmd = [a.skern1, '-qview=' + rec, '-os(' + os.path.join(tmp, 'out.txt') + ')',
               os.path.abspath(a.profile)] + skern_options(flags) + files
        subprocess.run(cmd, cwd=root)
        ours = skern_pairs(open(rec, 'rb').read()) if os.path.exists(rec) else set()
    truth = truth_pairs(files, flags, root)
    hit = ours & truth
    precision = len(hit) / len(ours) if ours else 0.0
    recall = len(hit) / len(truth) if truth else 0.0
    print('pairs: skern %d, clang %d, both %d' % (len(ours), len(truth), len(hit)))
    print('precision %.3f  recall %.3f' % (precision, recall))
    for title, only in (('missed (clang only)', truth - ours), ('false (skern only)', ours - truth)):
        by_callee = collections.Counter(callee for _, callee in only)
        print('%s: %d' % (title, len(only)))
        for callee, n in by_callee.most_common(a.show):
            example = next(c for c, d in sorted(only) if d == callee)
            print('  %4d  %s  (e.g. from %s)' % (n, callee, example))


if __name__ == '__main__':
    main()
