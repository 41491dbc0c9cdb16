#!/usr/bin/env python3
"""An independent reader of report templates: dumps the node tree a template
gives, in the same text form as the program's own dump, so that the two can
be compared line by line.

  report_template_reader.py FILE   prints the dump
"""
import math
import re
import sys
from xml.dom import minidom, Node


def narrow(text):
    units = text.encode('utf-16-le', 'surrogatepass')
    return ''.join(chr(units[i]) for i in range(0, len(units), 2))


def leading_int(text):
    m = re.match(r'[ \t\n\v\f\r]*([+-]?\d+)', text)
    if not m:
        return 0
    v = int(m.group(1))
    return max(-2**31, min(2**31 - 1, v))


def leading_float(text):
    m = re.match(r'[ \t\n\v\f\r]*([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)', text)
    return float(m.group(1)) if m else 0.0


def between(text, mark):
    a = text.find(mark)
    if a < 0:
        return ''
    b = text.find(mark, a + 1)
    return '' if b < 0 else text[a + 1:b]


KINDS = ['TITLE', 'LABEL', 'TEXT', 'COMBOBOX', 'COMBOBOXEX', 'CHECKBOX', 'EDITBOX', 'SPACE', 'CELL', 'to_bottom']


def default_style():
    return {'family': 'Arial', 'size': 10, 'flags': [False] * 8, 'bw': 1.0, 'ha': 0, 'va': 4, 'ls': 0.0}


def prop(decl, name):
    at = decl.find(name)
    if at < 0:
        return None
    colon = decl.find(':', at)
    if colon < 0:
        return None
    semi = decl.find(';', colon)
    if semi < 0:
        return None
    return decl[colon + 2:semi]


def points(v):
    return leading_float(v[:-2] if len(v) > 2 else v)


def read_declarations(d):
    s = default_style()
    v = prop(d, 'font-family')
    if v is not None:
        s['family'] = 'Arial' if v == '"Arial", Times, serif' else 'MSYH'
    v = prop(d, 'font-size')
    if v is not None:
        s['size'] = max(-2**31, min(2**31 - 1, int(points(v))))
    for i, name in enumerate(['font-style', 'font-weight']):
        v = prop(d, name)
        if v is not None:
            s['flags'][i] = v != 'normal'
    v = prop(d, 'text-decoration')
    if v is not None:
        s['flags'][2] = v == 'underline'
        s['flags'][3] = v == 'line-through'
    for i, name in enumerate(['border-left-style', 'border-right-style', 'border-top-style', 'border-bottom-style']):
        v = prop(d, name)
        if v is not None:
            s['flags'][4 + i] = v != 'none'
    v = prop(d, 'border-top-width')
    if v is not None:
        s['bw'] = points(v)
    v = prop(d, 'text-align')
    if v is not None:
        s['ha'] = {'right': 1, 'center': 2}.get(v, 0)
    v = prop(d, 'line-height')
    if v is not None:
        pts = math.trunc(s['size'] * 0.2) if v == 'normal' else points(v)
        s['ls'] = pts * 25.4 / 72.0
    v = prop(d, 'vertical-align')
    if v is not None:
        s['va'] = {'top': 3, 'bottom': 5}.get(v, 4)
    return s


def read_rules(text, styles):
    pos = 0
    while True:
        h = text.find('#', pos)
        if h < 0:
            return
        o = text.find('{', h)
        if o < 0:
            return
        c = text.find('}', o)
        if c < 0:
            return
        sel = text[h + 1:o - 1] if o > h + 1 else ''
        decl = text[o + 1:c - 1] if c > o + 1 else ''
        styles.setdefault(sel, read_declarations(decl))
        pos = c + 1


def quoted(s):
    out = '"'
    for ch in s:
        c = ord(ch)
        if ch in '"\\':
            out += '\\' + ch
        elif ch == '\n':
            out += '\\n'
        elif ch == '\t':
            out += '\\t'
        elif c < 0x20 or c >= 0x7f:
            out += '\\x%02x' % c
        else:
            out += ch
    return out + '"'


def style_text(s):
    if s is None:
        return 'none'
    flags = ''.join('1' if f else '0' for f in s['flags'])
    return '{%s %d %s %.4f %d %d %.4f}' % (s['family'], s['size'], flags, s['bw'], s['ha'], s['va'], s['ls'])


def attr(e, name):
    return e.getAttribute(name) if e.hasAttribute(name) else None


class Reader:
    def __init__(self):
        self.styles = None
        self.functions = None  # list of ('func', name, body)
        self.title = None
        self.header = None
        self.body = []

    def read(self, doc):
        for head in doc.getElementsByTagName('head'):
            if self.styles is None:
                self.styles = {}
            for c in head.childNodes:
                if c.nodeType == Node.ELEMENT_NODE and c.tagName == 'style':
                    if c.attributes.length == 0 or attr(c, 'type') != 'text/css':
                        continue
                    for cc in c.childNodes:
                        if cc.nodeType == Node.COMMENT_NODE:
                            read_rules(narrow(cc.data), self.styles)
        for func in doc.getElementsByTagName('func'):
            if self.functions is None:
                self.functions = []
            fid = attr(func, 'id')
            if not fid:
                continue
            if fid == 'title_format':
                if self.title is None:
                    self.title = []
                target = self.title
            else:
                target = []
                self.functions.append(('FuncDefNode', narrow(fid), target))
            self.walk(func.childNodes, 0, target)
        for body in doc.getElementsByTagName('body'):
            self.walk(body.childNodes, 0, self.body)
        for header in doc.getElementsByTagName('header'):
            if self.header is None:
                self.header = []
            self.walk(header.childNodes, 0, self.header)

    def style(self, sid):
        if self.styles is None or sid is None:
            return None
        return self.styles.get(narrow(sid))

    # Returns the index of the closing comment that ended the walk, or None.
    def walk(self, nodes, i, target):
        while i < len(nodes):
            n = nodes[i]
            if n.nodeType == Node.COMMENT_NODE:
                t = n.data
                if 'begin_while' in t:
                    body = []
                    target.append(('LoopNode', narrow(between(t, '#')), body))
                    i = self.loop(nodes, i + 1, body)
                    if i is None:
                        return None
                elif 'begin_if' in t:
                    then, other = [], []
                    target.append(('ConditionNode', narrow(between(t, '#')), then, other))
                    i = self.cond(nodes, i + 1, then, other)
                    if i is None:
                        return None
                elif 'begin_call' in t:
                    target.append(('FuncCallerNode', narrow(between(t, '#')), self.functions is not None))
                    if 'end_call' not in t:
                        i += 1
                        while i < len(nodes) and 'end_call' not in (nodes[i].nodeValue or ''):
                            i += 1
                        if i >= len(nodes):
                            return None
                elif 'end_while' in t or 'else' in t or 'end_if' in t:
                    return i
            elif n.nodeType == Node.ELEMENT_NODE:
                if n.tagName == 'table':
                    self.table(n, target)
                elif n.tagName == 'format':
                    kids = []
                    target.append(('FormatNode', leading_int(attr(n, 'leftmargin') or '0'),
                                   narrow(attr(n, 'rules') or ''), narrow(attr(n, 'qualifier') or ''), kids))
                    self.walk(n.childNodes, 0, kids)
                elif n.tagName == 'tr':
                    cells = []
                    ft = attr(n, 'format_type')
                    target.append(('NormalRow', -1 if ft is None else leading_int(ft),
                                   leading_int(attr(n, 'width') or '0'), leading_int(attr(n, 'height') or '0'),
                                   narrow(attr(n, 'type') or ''), cells))
                    self.walk(n.childNodes, 0, cells)
                elif n.tagName == 'td':
                    self.cell(n, target)
            i += 1
        return None

    def loop(self, nodes, i, body):
        while i < len(nodes):
            j = self.walk(nodes, i, body)
            if j is None:
                return None
            if 'end_while' in nodes[j].data:
                return j
            i = j + 1
        return None

    def cond(self, nodes, i, then, other):
        while i < len(nodes):
            j = self.walk(nodes, i, then)
            if j is None:
                return None
            t = nodes[j].data
            if 'end_if' in t:
                return j
            if 'else' in t:
                return self.walk(nodes, j + 1, other)
            i = j + 1
        return None

    def table(self, n, target):
        rules = attr(n, 'rules')
        if rules is not None and 'groups' in rules:
            kids = []
            lm, rm = attr(n, 'leftmargin'), attr(n, 'rightmaring')
            target.append(('GroupNode', leading_int(attr(n, 'width') or '0'), leading_int(attr(n, 'border') or '0'),
                           narrow(attr(n, 'type') or '') or 'normal_group',
                           2.5 if lm is None else leading_float(lm), 3.5 if rm is None else leading_float(rm), kids))
            self.walk(n.childNodes, 0, kids)
        else:
            self.walk(n.childNodes, 0, target)

    def cell(self, n, target):
        kind = KINDS.index(attr(n, 'type')) if attr(n, 'type') in KINDS else 10
        width = leading_int(attr(n, 'width') or '0')
        suffix = narrow(attr(n, 'suffix') or '')
        pair = narrow(attr(n, 'pair') or '')
        st = self.style(attr(n, 'id'))
        kids = n.childNodes
        for k, c in enumerate(kids):
            if c.nodeType == Node.TEXT_NODE:
                t = narrow(c.data)
                if t.strip(' \t\n') or kind in (7, 9):
                    target.append(('TextNode', narrow(between(t, '@')), suffix, kind, width, st))
            elif c.nodeType == Node.ELEMENT_NODE:
                if c.tagName == 'img':
                    if c.hasAttribute('name'):
                        target.append(('PictureNode', narrow(c.getAttribute('name')), width))
                elif c.tagName == 'table':
                    self.table(c, target)
                elif c.tagName == 'div':
                    lines = []
                    target.append(('ColumnList', width, suffix, pair, st, lines))
                    for d in kids[k:]:
                        if d.nodeType != Node.ELEMENT_NODE:
                            continue
                        for dc in d.childNodes:
                            if dc.nodeType == Node.TEXT_NODE:
                                t = narrow(dc.data)
                                lines.append(('TextNode', t if t.strip(' \t\n') else '',
                                              narrow(attr(d, 'suffix') or ''), 10, 0, self.style(attr(d, 'id'))))
                    return


def dump_list(nodes, depth, out):
    for n in nodes:
        dump(n, depth, out)


def dump(n, depth, out):
    pad = '  ' * depth
    k = n[0]
    if k == 'NormalRow':
        out.append('%sNormalRow id=%d width=%d height=%d type=%s' % (pad, n[1], n[2], n[3], quoted(n[4])))
        dump_list(n[5], depth + 1, out)
    elif k == 'ColumnList':
        out.append('%sColumnList width=%d suffix=%s pair=%s style=%s' % (pad, n[1], quoted(n[2]), quoted(n[3]),
                                                                         style_text(n[4])))
        dump_list(n[5], depth + 1, out)
    elif k == 'TextNode':
        out.append('%sTextNode text=%s suffix=%s kind=%d width=%d style=%s' % (pad, quoted(n[1]), quoted(n[2]), n[3],
                                                                              n[4], style_text(n[5])))
    elif k == 'LoopNode':
        out.append('%sLoopNode name=%s' % (pad, quoted(n[1])))
        dump_list(n[2], depth + 1, out)
    elif k == 'ConditionNode':
        out.append('%sConditionNode name=%s' % (pad, quoted(n[1])))
        out.append(pad + '  then')
        dump_list(n[2], depth + 2, out)
        out.append(pad + '  else')
        dump_list(n[3], depth + 2, out)
    elif k == 'FuncDefNode':
        out.append('%sFuncDefNode name=%s' % (pad, quoted(n[1])))
        dump_list(n[2], depth + 1, out)
    elif k == 'FuncCallerNode':
        out.append('%sFuncCallerNode name=%s bound=%d' % (pad, quoted(n[1]), 1 if n[2] else 0))
    elif k == 'FormatNode':
        out.append('%sFormatNode leftmargin=%d rules=%s qualifier=%s' % (pad, n[1], quoted(n[2]), quoted(n[3])))
        dump_list(n[4], depth + 1, out)
    elif k == 'GroupNode':
        out.append('%sGroupNode width=%d border=%d type=%s left=%.4f right=%.4f' % (pad, n[1], n[2], quoted(n[3]),
                                                                                  n[4], n[5]))
        dump_list(n[6], depth + 1, out)
    elif k == 'PictureNode':
        out.append('%sPictureNode name=%s width=%d' % (pad, quoted(n[1]), n[2]))


def main():
    doc = minidom.parse(sys.argv[1])
    r = Reader()
    r.read(doc)
    out = ['[body]']
    dump_list(r.body, 1, out)
    if r.header is not None:
        out.append('[header]')
        dump_list(r.header, 1, out)
    if r.title is not None:
        out.append('[title_format]')
        dump_list(r.title, 1, out)
    if r.functions is not None:
        out.append('[functions]')
        dump_list([f for f in r.functions], 1, out)
    sys.stdout.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
