#!/usr/bin/env python3
"""Speed of the first pass and of the whole skern pipeline, side by side
with gcc -fsyntax-only over the same files and flags.

  speed.py --bin BUILD/bin generated [--lines N]
      skern1 over a generated project of N lines (default 500 000) of
      declarations (typedefs, structs, enums, prototypes, objects, small
      functions) in 50 modules sharing one header.
  speed.py --bin BUILD/bin project -C SRCDIR [--skern-options ...]
                                   [--cc-flags ...] FILE...
      the whole skern pipeline (listing and .hie written) over a real
      project.

Prints lines per second, wall time and peak memory (the largest resident
set of the child and its children) for skern and for gcc.
"""
import argparse, os, subprocess, sys, tempfile

# Runs a command in a fresh interpreter so that the peak resident set of
# its process tree is its own (ru_maxrss of the children, in KiB).
RUNNER = '''import resource, subprocess, sys, time
start = time.perf_counter()
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
print(time.perf_counter() - start, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)'''

def measure(cmd, cwd, env=None):
    out = subprocess.run([sys.executable, '-c', RUNNER] + cmd, cwd=cwd, env=env,
                         capture_output=True, text=True).stdout.split()
    return float(out[0]), int(out[1]) / 1024.0

def header_text(structs):
    out = ['#ifndef GEN_H', '#define GEN_H', 'typedef unsigned long gen_size;']
    for i in range(structs):
        out += ['typedef struct rec%d {' % i, '  int id;', '  const char *name;',
                '  unsigned flags : 3;', '  struct rec%d *next;' % i, '} rec%d;' % i,
                'enum kind%d { K%d_A, K%d_B = 4, K%d_C };' % (i, i, i, i),
                'extern rec%d *rec%d_first(gen_size n, enum kind%d k);' % (i, i, i)]
    out.append('#endif')
    return '\n'.join(out) + '\n'

def module_text(m, lines):
    out = ['#include "gen.h"']
    i = 0
    while len(out) < lines:
        r = (m * 7 + i) % 20
        out += ['static int counter_%d_%d;' % (m, i),
                'int value_%d_%d(rec%d *p, int n) {' % (m, i, r),
                '  int t = n * 2 + counter_%d_%d;' % (m, i),
                '  if (p && p->id > t) return p->id;',
                '  return t + (int)sizeof(rec%d);' % r,
                '}',
                'typedef int (*fn_%d_%d)(rec%d *, int);' % (m, i, r)]
        i += 1
    return '\n'.join(out) + '\n'

def report(label, lines, skern, gcc):
    for name, (wall, peak) in (('skern', skern), ('gcc -fsyntax-only', gcc)):
        rate = lines / wall if wall > 0 else 0
        print('%-8s %-18s %8.3f s  %10.0f lines/s  %7.1f MiB peak' % (label, name, wall, rate, peak))

def generated(a):
    modules = 50
    with tempfile.TemporaryDirectory() as d:
        open(os.path.join(d, 'gen.h'), 'w').write(header_text(20))
        files = []
        for m in range(modules):
            name = 'm%02d.c' % m
            open(os.path.join(d, name), 'w').write(module_text(m, a.lines // modules))
            files.append(name)
        lines = sum(open(os.path.join(d, f)).read().count('\n') for f in files)
        skern = measure([os.path.join(a.bin, 'skern1'), '-qview=' + os.path.join(d, 'rec.tmp'),
                         os.path.join(a.bin, 'profile-gcc.lnt')] + files, d)
        gcc = measure(['gcc', '-fsyntax-only'] + files, d)
        report('%d lines' % lines, lines, skern, gcc)

def project(a):
    root = os.path.abspath(a.root)
    lines = sum(open(os.path.join(root, f), errors='replace').read().count('\n') for f in a.files)
    with tempfile.TemporaryDirectory() as d:
        env = dict(os.environ, PATH=a.bin + os.pathsep + os.environ.get('PATH', ''))
        cmd = [os.path.join(a.bin, 'skern'), os.path.join(a.bin, 'profile-gcc.lnt')]
        cmd += a.skern_options.split() + ['-tb', '-o' + os.path.join(d, 'out.lst')]
        cmd += [os.path.join(root, f) for f in a.files]
        skern = measure(cmd, d, env)
        gcc = measure(['gcc', '-fsyntax-only'] + a.cc_flags.split() + a.files, root)
        report(os.path.basename(root), lines, skern, gcc)

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--bin', required=True)
    sub = ap.add_subparsers(dest='what', required=True)
    g = sub.add_parser('generated')
    g.add_argument('--lines', type=int, default=500000)
    p = sub.add_parser('project')
    p.add_argument('-C', '--root', required=True)
    p.add_argument('--skern-options', default='')
    p.add_argument('--cc-flags', default='')
    p.add_argument('files', nargs='+')
    a = ap.parse_args()
    a.bin = os.path.abspath(a.bin)
    (generated if a.what == 'generated' else project)(a)

if __name__ == '__main__':
    sys.exit(main())
