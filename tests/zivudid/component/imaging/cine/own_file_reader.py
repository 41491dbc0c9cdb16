#!/usr/bin/env python3
"""Reads an own image or cine file (.SFR / .MFR) on its own, from the layout
alone, and prints what it holds, one fact a line:

  header: a 136-byte group (tag 0) of three 32-byte NUL-padded fields;
  at 136 and 144: two unsigned 64-bit little-endian offsets (container
  start, application data start); the container is one group of tag 1;
  then the application groups: 2 patient, 6 date, 5 cover picture (24-bit),
  0x56012D result window, 0x5B0000 body marks (definitions of the shown
  marks and the stored placements), 0x520000 comments (texts, arrows,
  traces), 0x560000 a still's calipers (controllers 0x560065, each with
  its rulers under 10: method code at 1, shapes under 10 to 17) and results
  (0x56012D: groups of items, the value's type at 6, its bytes at 8).
  A container that describes a saved screen holds file info (group 2),
  display state (3), cine parts (4), image records (5), the sync table (6),
  marks (7) and item 1, the byte sum of every value of at most four bytes
  in front of it (the parts group: B/colour parts from item 2, M parts from
  item 14, the PW part at item 18, the CW part at 22, anatomical-M parts
  from 26; the image records: B/colour from 2, M from 18, CW at 26,
  anatomical M from 14, without a scan-conversion group; a rendered volume's
  part at 30 and its image at 31, see describe_volume, a 4D cine's volumes
  in the engine's section 6, see recorded_volumes; a B/colour or M
  record's post-processing values in its group 12); the frames of its parts
  lie between byte 1024 and the container, all of one size, or, where the
  imaging engine recorded them, as its section table at 1024 gives them
  (frames from byte 8192 on).
  Element tags and lengths are big-endian, numbers inside the application
  groups 32-bit little-endian; a group is tag, 0xFFFFFFFF, its elements and
  an end element (its tag, length 0).

Exit status 1 with a message for anything that does not follow the layout.
"""
import struct
import sys

GROUP = 0xFFFFFFFF
TABLE_AT, HEADER_BYTES, RESERVE = 1024, 96, 8192


class Bad(Exception):
    pass


def elements(data, pos, end, group_tag=None):
    """(tag, value or list of children) from pos to end or the group's end."""
    out = []
    while pos < end:
        if end - pos < 8:
            raise Bad("element header cut at %d" % pos)
        tag, length = struct.unpack_from(">II", data, pos)
        pos += 8
        if group_tag is not None and tag == group_tag and length == 0:
            return out, pos
        if length == GROUP:
            children, pos = elements(data, pos, end, tag)
            out.append((tag, children))
        else:
            if length > end - pos:
                raise Bad("element %#x of %d bytes runs past %d" % (tag, length, end))
            out.append((tag, data[pos:pos + length]))
            pos += length
    if group_tag is not None:
        raise Bad("group %#x has no end" % group_tag)
    return out, pos


def field(raw):
    return raw.split(b"\0", 1)[0].decode("latin-1")


def number(value):
    if len(value) != 4:
        raise Bad("a number of %d bytes" % len(value))
    return struct.unpack("<i", value)[0]


def byte_sum(children):
    total = 0
    for tag, value in children:
        if isinstance(value, list):
            total += byte_sum(value)
        elif 1 <= len(value) <= 4:
            total += sum(value)
    return total


def find(children, tag, group):
    for t, v in children:
        if t == tag and isinstance(v, list) == group:
            return v
    return None


# The post-processing values a B/colour or M image keeps, its group 12: for
# B/colour value 1 (2 bytes), the enhancement (group 2: 27 values of 4 bytes,
# then two flags), the compounding (group 3: 18 values of the sizes below),
# the colour enhancement's head (group 4: three bytes, seven values of 4
# bytes) and value 9 (2 bytes); for M one value of 4 bytes.
ENHANCE_SIZES = [4] * 27 + [1, 1]
COMPOUND_SIZES = [1, 4, 4, 12, 12, 12, 3, 3, 12, 4, 4, 4, 4, 2, 2, 2, 8, 4]
COLOUR_SIZES = [1, 1, 1] + [4] * 7


def values(children, sizes, what):
    if [(t, -1 if isinstance(v, list) else len(v)) for t, v in children] != list(zip(range(1, len(sizes) + 1), sizes)):
        raise Bad("%s does not hold its %d values" % (what, len(sizes)))
    return [v for _, v in children]


def describe_post(kind, i, image):
    post = find(image, 12, True)
    if post is None:
        return
    if kind == "m":
        (value1,) = values(post, [4], "m post-processing values")
        print("m-post %d value1=%d" % (i, number(value1)))
        return
    if [(t, isinstance(v, list)) for t, v in post] != [(1, False), (2, True), (3, True), (4, True), (9, False)]:
        raise Bad("bc post-processing group %d out of its layout" % i)
    value1, enhance, compound, colour, value9 = (v for _, v in post)
    if len(value1) != 2 or len(value9) != 2:
        raise Bad("bc post-processing value of another size")
    enhance = values(enhance, ENHANCE_SIZES, "enhancement")
    compound = values(compound, COMPOUND_SIZES, "compounding")
    values(colour, COLOUR_SIZES, "colour enhancement")
    print("bc-post %d value1=%d value9=%d enhance=%d compound=%d angles=%d" % (
        i, struct.unpack("<H", value1)[0], struct.unpack("<H", value9)[0], enhance[27][0], compound[0][0],
        number(compound[1])))


# The whole back-end records an M image keeps (group 13: its strip's 11
# values; group 14: the strip's colour side, 16) and a PW or CW image (group
# 13: the spectrum's 27), one value a field, little-endian.
M_BE_SIZES = [1024, 16, 1, 4, 4, 4, 1, 1536, 4, 4, 512]
CM_BE_SIZES = [4, 4, 4, 4, 4, 16384, 65536, 4, 16, 1, 1, 4, 4, 4, 4, 4]
D_BE_SIZES = [1024, 1, 1, 4, 1, 4, 1, 1, 4, 4] + [8] * 6 + [24, 1, 1, 12, 4, 4, 4, 12, 12, 4, 4]


def describe_be_records(kind, i, image):
    record = find(image, 13, True)
    if record is None:
        return
    if kind == "m":
        m = values(record, M_BE_SIZES, "m back-end record")
        colour = find(image, 14, True)
        if colour is None:
            raise Bad("m back-end record %d without its colour side" % i)
        cm = values(colour, CM_BE_SIZES, "colour m back-end record")
        gain, dynamic = struct.unpack("<f", m[8])[0], struct.unpack("<f", m[9])[0]
        map200 = struct.unpack("<I", m[0][800:804])[0]
        print("m-be %d gain=%g range=%g map200=%06x fs=%d dots=%d" % (
            i, gain, dynamic, map200, number(cm[11]), number(cm[15])))
        return
    d = values(record, D_BE_SIZES, "%s back-end record" % kind)
    print("%s-be prf=%g baseline=%d" % (kind, struct.unpack("<f", d[26])[0], number(d[5])))


def recorded(data, start, total):
    """Whether the frame region is one the imaging engine recorded: its B/colour
    section headers account for every frame, each with its page table, the
    data behind the 8192-byte reserve."""
    if start <= RESERVE:
        return False
    held = 0
    for area in range(4):
        h = struct.unpack_from("<iiqqqqqiiii", data, TABLE_AT + area * HEADER_BYTES)
        if h[0] < 0 or h[7] != 32 * h[0] or (h[0] and h[3] < RESERVE):
            return False
        held += h[0]
    return held == total


def recorded_stamps(data, start, frames):
    """The stamps of a frame region the imaging engine recorded: its table
    of 96-byte section headers at 1024 (B/colour areas first: frame count,
    volume count, data bytes, data offset, page-table offset, ..., frame
    size last), each page entry {number, size, offset in the section}."""
    stamps = []
    for area, count in enumerate(frames):
        h = struct.unpack_from("<iiqqqqqiiii", data, TABLE_AT + area * HEADER_BYTES)
        held, data_bytes, data_at, page_at, frame_size = h[0], h[2], h[3], h[4], h[10]
        if held != count or data_at < RESERVE or data_at + data_bytes > start or page_at + 32 * held > start:
            raise Bad("recorded area %d holds %d frames for %d" % (area, held, count))
        for i in range(held):
            number, size, offset = struct.unpack_from("<iiq", data, page_at + 32 * i)
            if number != i or size != frame_size or offset < 0 or offset + size > data_bytes:
                raise Bad("recorded area %d: page %d outside its section" % (area, i))
            stamps.append(struct.unpack_from("<I", data, data_at + offset)[0])
    return stamps


def recorded_section(data, start, kind, area, count):
    """A time-line section the engine recorded (M: group 2, PW: group 3 of the
    section table): it must hold the part's frames inside the frame region."""
    group = {"m": 2, "pw": 3, "cw": 4}[kind]
    h = struct.unpack_from("<iiqqqqqiiii", data, TABLE_AT + (group * 4 + area) * HEADER_BYTES)
    held, data_bytes, data_at, page_at, frame_size = h[0], h[2], h[3], h[4], h[10]
    if held != count or data_at < RESERVE or data_at + data_bytes > start or page_at + 32 * held > start:
        raise Bad("recorded %s section %d holds %d frames for %d" % (kind, area, held, count))
    for i in range(held):
        number_, size, offset = struct.unpack_from("<iiq", data, page_at + 32 * i)
        if number_ != i or size != frame_size or offset < 0 or offset + size > data_bytes:
            raise Bad("recorded %s section %d: page %d outside its section" % (kind, area, i))
    print("%s-section %d frames=%d size=%d" % (kind, area, held, frame_size))


def recorded_volumes(data, start, count):
    """The 4D cine's section the engine recorded (group 6 of the section
    table): its slices inside the frame region, and its volume table of
    `count` 32-byte records {slices, first slice counted from the section's
    first, slice size, value}, each volume a run of the slices held."""
    h = struct.unpack_from("<iiqqqqqiiii", data, TABLE_AT + 6 * 4 * HEADER_BYTES)
    held, volumes, data_bytes, data_at, page_at, table_at, table_bytes, frame_size = (
        h[0], h[1], h[2], h[3], h[4], h[5], h[8], h[10])
    if held < 1 or data_at < RESERVE or data_at + data_bytes > start or page_at + 32 * held > start:
        raise Bad("recorded 4d section holds %d slices" % held)
    if volumes != count or table_bytes != 32 * volumes or table_at < RESERVE or table_at + table_bytes > start:
        raise Bad("recorded 4d section holds %d volumes for %d" % (volumes, count))
    slices = []
    for i in range(held):
        number_, size, offset = struct.unpack_from("<iiq", data, page_at + 32 * i)
        if number_ != i or size != frame_size or offset < 0 or offset + size > data_bytes:
            raise Bad("recorded 4d section: slice %d outside its section" % i)
        slices.append(data[data_at + offset:data_at + offset + size])
    print("volume-section slices=%d size=%d volumes=%d" % (held, frame_size, volumes))
    for k in range(volumes):
        n, first, size, value = struct.unpack_from("<iiii", data, table_at + 32 * k)
        if n < 1 or first < 0 or first + n > held or size != frame_size:
            raise Bad("volume %d: %d slices from %d of %d" % (k, n, first, held))
        print("volume %d first=%d slices=%d value=%d sum=%d" % (
            k, first, n, value, sum(sum(x) for x in slices[first:first + n])))


def describe_volume(image):
    """A rendered volume (image record group 31): render record 1, image
    record 2 (its capture mode, 7, printed), the engine's volume as its
    length (6) and bytes (7): "HVRD",
    version 1, three sides, spacing and origin as floats, then side products
    of voxels; the engine's two words and its configuration (group 8: 1, 2,
    and 3 when there is one: a count, then 12-byte entries of id, offset and
    size within it); the label (11); then the scene and annotation,
    describe_volume_scene."""
    if image is None or find(image, 1, True) is None or find(image, 2, True) is None:
        raise Bad("volume image or its records missing")
    raw = find(image, 7, False)
    if raw is None or number(find(image, 6, False)) != len(raw) or len(raw) < 44:
        raise Bad("volume bytes missing or not of their length")
    mark, version, nx, ny, nz = struct.unpack_from("<4sIIII", raw, 0)
    if mark != b"HVRD" or version != 1 or nx * ny * nz + 44 != len(raw):
        raise Bad("volume bytes are no %dx%dx%d grid" % (nx, ny, nz))
    spacing = struct.unpack_from("<3f", raw, 20)
    engine = find(image, 8, True)
    if engine is None:
        raise Bad("volume engine state missing")
    words = (number(find(engine, 1, False)), number(find(engine, 2, False)))
    config = find(engine, 3, False)
    items = []
    if config is not None:
        n = struct.unpack_from("<i", config, 0)[0] if len(config) >= 4 else -1
        if n < 0 or 4 + 12 * n > len(config):
            raise Bad("volume configuration of %d bytes" % len(config))
        for k in range(n):
            ident, offset, size = struct.unpack_from("<iii", config, 4 + 12 * k)
            if offset < 0 or size < 0 or offset + size > len(config):
                raise Bad("volume configuration item %d out of its bytes" % ident)
            items.append(ident)
    print("volume-image %dx%dx%d spacing=%g,%g,%g sum=%d words=%d,%d config=%s" % (
        nx, ny, nz, spacing[0], spacing[1], spacing[2], sum(raw[44:]), words[0], words[1],
        ",".join(map(str, items)) if items else "none"))
    # How the volume was captured: the image record's capture mode (7),
    # 0 a still sweep, 1 4D, 2 a hand's sweep.
    mode = find(find(image, 2, True), 7, False)
    if mode is None or len(mode) != 4:
        raise Bad("volume capture mode missing")
    print("volume-capture mode=%d" % number(mode))
    # The name the image was known by (item 11, 128 bytes, NUL-padded).
    label = find(image, 11, False)
    if label is None or len(label) != 128:
        raise Bad("volume label missing or not of 128 bytes")
    print("volume-label %s" % (field(label) or "empty"))
    describe_volume_scene(find(image, 9, True), find(image, 10, True))


def sized_bytes(group, tag, what):
    """A length under tag, then that many bytes under tag + 1 (none for 0)."""
    length = find(group, tag, False)
    if length is None:
        raise Bad("%s length missing" % what)
    n = number(length)
    data = find(group, tag + 1, False)
    if n < 0 or (n == 0 and data is not None) or (n > 0 and (data is None or len(data) != n)):
        raise Bad("%s of %d bytes holds %s" % (what, n, "none" if data is None else len(data)))
    return data or b""


def describe_volume_scene(scene, annotation):
    """The scene the volume was shown in (group 9: the carried flag as one
    byte at 1, its bytes as sized_bytes at 2: "HVSC", version 1, then the
    rotation about x, y, z, the zoom, the VOI's six voxel bounds, the
    camber, the VOI's six shares, the camber's share (floats, the bounds
    ints), the way (int), levels A, B, C, the origin (three ints), the
    sections' three offsets, and the quick, trilinear and inverted flags,
    123 bytes) and the engine's annotation (group 10: sized_bytes at 1)."""
    if scene is None and annotation is None:
        print("volume-scene absent")
        return
    if scene is None or annotation is None:
        raise Bad("volume scene or annotation group missing")
    flag = find(scene, 1, False)
    if flag is None or len(flag) != 1 or flag[0] > 1:
        raise Bad("volume scene flag")
    data = sized_bytes(scene, 2, "volume scene")
    if not data:
        print("volume-scene carried=%d none" % flag[0])
    else:
        if len(data) != 123 or data[:4] != b"HVSC" or struct.unpack_from("<I", data, 4)[0] != 1:
            raise Bad("volume scene of %d bytes is no scene" % len(data))
        rotation = struct.unpack_from("<3f", data, 8)
        zoom = struct.unpack_from("<f", data, 20)[0]
        way = struct.unpack_from("<i", data, 80)[0]
        flags = data[120:123]
        if way not in range(4) or any(f > 1 for f in flags):
            raise Bad("volume scene way %d or flags %s" % (way, list(flags)))
        print("volume-scene carried=%d rotation=%.3f,%.3f,%.3f zoom=%.4f way=%d" % (
            flag[0], rotation[0], rotation[1], rotation[2], zoom, way))
    print("volume-annotation bytes=%d" % len(sized_bytes(annotation, 1, "volume annotation")))


def describe_screen(data, g1, start):
    info = find(g1, 2, True)
    if info is None:
        return
    stored = [v for t, v in g1 if t == 1 and not isinstance(v, list)]
    if len(stored) != 1 or len(stored[0]) != 4:
        raise Bad("no checksum item")
    rest = [(t, v) for t, v in g1 if not (t == 1 and not isinstance(v, list))]
    if byte_sum(rest) & 0xFFFFFFFF != struct.unpack("<I", stored[0])[0]:
        raise Bad("checksum does not match")
    print("checksum ok")
    live = find(info, 5, False)
    print("file-info format=%d kind=%d live=%d" % (number(find(info, 0, False)), number(find(info, 2, False)),
                                                   live[0]))
    print("display-code %#x" % number(find(find(g1, 3, True), 1, False)))
    parts = find(g1, 4, True)
    head = find(parts, 1, True)
    count = number(find(head, 1, False))
    frames = []
    for i in range(count):
        part = find(parts, 2 + i, True)
        position, n = number(find(part, 1, False)), number(find(part, 2, False))
        print("bc-part %d position=%d frames=%d" % (i, position, n))
        # The part's body marks as the image showed them (two slots: five
        # numbers, then the name); a slot without a library holds none.
        for slot, tag in enumerate((4, 5)):
            block = find(part, tag, True)
            if block is None:
                continue
            ident, px, py, direction, library = (number(item(block, k)) for k in range(1, 6))
            if library != 0:
                print("bc-part %d mark %d id=%d probe=%d,%d direction=%d library=%d" % (
                    i, slot, ident, px, py, direction, library))
        frames.append(n)
    if number(find(head, 2, False)) != 0:
        raise Bad("ecg parts are not read here")
    volume = number(find(head, 8, False))
    if volume not in (0, 1):
        raise Bad("volume part count %d" % volume)
    if volume == 1:
        part = find(parts, 30, True)
        if part is None or find(part, 3, True) is None:
            raise Bad("volume part or its render record missing")
        print("volume-part position=%d frames=%d" % (number(find(part, 1, False)), number(find(part, 2, False))))
    # The time-line parts: M parts from item 14 on, the PW part at item 18,
    # the CW part at 22; anatomical-M parts from 26 (their lines are drawn
    # from the B/colour frames, so they have no section of their own).
    timeline = []
    for kind, tags in (("m", [14 + i for i in range(number(find(head, 4, False)))]),
                       ("pw", [18] if number(find(head, 5, False)) == 1 else []),
                       ("cw", [22] if number(find(head, 6, False)) == 1 else []),
                       ("am", [26 + i for i in range(number(find(head, 7, False)))])):
        if len(tags) > 4:
            raise Bad("%d %s parts" % (len(tags), kind))
        for i, tag in enumerate(tags):
            part = find(parts, tag, True)
            if part is None:
                raise Bad("%s part %d missing" % (kind, i))
            position, n = number(find(part, 1, False)), number(find(part, 2, False))
            if n < 0:
                raise Bad("%s part %d has %d frames" % (kind, i, n))
            print("%s-part %d position=%d frames=%d" % (kind, i, position, n))
            if kind != "am":
                timeline.append((kind, i, n))
    images = find(g1, 5, True)
    image_head = find(images, 1, True)
    for kind, at, count_tag in (("bc", 2, 1), ("m", 18, 4)):
        for i in range(number(find(image_head, count_tag, False))):
            image = find(images, at + i, True)
            if image is None:
                raise Bad("%s image record %d missing" % (kind, i))
            # The name the image was known by (item 11, 128 bytes).
            label = find(image, 11, False)
            if label is None or len(label) != 128:
                raise Bad("%s image %d label missing or not of 128 bytes" % (kind, i))
            print("%s-image %d label %s" % (kind, i, field(label) or "empty"))
            describe_post(kind, i, image)
            describe_be_records(kind, i, image)
    if number(find(image_head, 5, False)) == 1 and find(images, 22, True) is not None:
        describe_be_records("pw", 0, find(images, 22, True))
    if number(find(image_head, 6, False)) == 1:
        if find(images, 26, True) is None:
            raise Bad("cw image record missing")
        print("cw-image yes")
        describe_be_records("cw", 0, find(images, 26, True))
    for i in range(number(find(image_head, 8, False))):
        record = find(images, 14 + i, True)
        if record is not None and find(record, 3, True) is not None:
            raise Bad("am image record %d has a scan conversion" % i)
        print("am-image %d %s" % (i, "yes" if record is not None else "missing"))
    # A panorama (group 30): its record's engine block holds the picture,
    # its width and height first.
    if number(find(image_head, 7, False)) == 1:
        panorama = find(images, 30, True)
        record = find(panorama, 2, True) if panorama is not None else None
        if record is None:
            raise Bad("wide-view image record missing")
        state = find(record, 28, False)
        if state is None or len(state) < 8 or number(find(record, 27, False)) != len(state):
            raise Bad("wide-view engine block missing or not of its length")
        width, height = struct.unpack_from("<ii", state, 0)
        if width <= 0 or height <= 0 or len(state) != 8 + width * height:
            raise Bad("wide-view picture %dx%d in %d bytes" % (width, height, len(state)))
        print("wv-image %dx%d sum=%d" % (width, height, sum(state[8:])))
    # A volume part goes with its image; a hand's sweep keeps the image of
    # its volume beside its B frames, without a part.
    volume_image = number(find(image_head, 9, False))
    if volume_image not in (0, 1) or volume_image < volume:
        raise Bad("volume image count %d beside part count %d" % (volume_image, volume))
    if volume_image == 1:
        describe_volume(find(images, 31, True))
    print("sync-table %s" % ("yes" if find(g1, 6, True) is not None else "no"))
    if recorded(data, start, sum(frames)):
        stamps = recorded_stamps(data, start, frames)
        print("frame-stamps %s" % ",".join(map(str, stamps)))
        for kind, i, n in timeline:
            recorded_section(data, start, kind, i, n)
        if volume == 1:
            recorded_volumes(data, start, number(find(find(parts, 30, True), 2, False)))
        return
    total = sum(frames)
    region = start - 1024
    if total == 0 and region == 0:
        # A panorama's or a rendered volume's still: the frame region is
        # left empty.
        print("frame-region empty")
        return
    if total <= 0 or region <= 0 or region % total:
        raise Bad("frame region of %d bytes for %d frames" % (region, total))
    size = region // total
    stamps = [struct.unpack_from("<I", data, 1024 + k * size)[0] for k in range(total)]
    print("frame-stamps %s" % ",".join(map(str, stamps)))


def main(path):
    data = open(path, "rb").read()
    if len(data) < 152:
        raise Bad("shorter than header and offsets")
    head = struct.unpack_from(">II", data, 0)
    if head != (0, GROUP):
        raise Bad("header is not group 0")
    names = ("kind", "frame-word", "product")
    for i, name in enumerate(names):
        tag, length = struct.unpack_from(">II", data, 8 + 40 * i)
        if (tag, length) != (i, 32):
            raise Bad("header field %d is tag %d length %d" % (i, tag, length))
        print("%s %s" % (name, field(data[16 + 40 * i:48 + 40 * i])))
    if struct.unpack_from(">II", data, 128) != (0, 0):
        raise Bad("header has no end element")
    start, app = struct.unpack_from("<QQ", data, 136)
    if not 152 <= start <= app <= len(data):
        raise Bad("offsets %d %d in a file of %d" % (start, app, len(data)))
    print("data-start %d" % start)
    print("app-start %d" % app)
    container, _ = elements(data, start, app)
    if len(container) != 1 or container[0][0] != 1 or not isinstance(container[0][1], list):
        raise Bad("the container is not one group of tag 1")
    print("container-elements %d" % len(container[0][1]))
    describe_screen(data, container[0][1], start)
    groups, _ = elements(data, app, len(data))
    for tag, value in groups:
        if not isinstance(value, list):
            print("item %#x" % tag)
            continue
        if tag == 2:
            parts = []
            for t, v in value:
                parts.append("%d=%s" % (t, v.decode("latin-1") if t <= 5 else number(v)))
            print("patient " + " ".join(parts))
        elif tag == 6:
            print("date " + " ".join("%d=%d" % (t, number(v)) for t, v in value))
        elif tag == 5:
            width, height, bits, count = (number(find(value, k, False)) for k in range(4))
            pixels = find(value, 4, False)
            if bits != 24 or count != width * height * 3 or len(pixels) != count:
                raise Bad("cover of %dx%d at %d bits with %d bytes" % (width, height, bits, len(pixels)))
            if count <= 48:
                print("cover %dx%d %s" % (width, height, pixels.hex()))
            else:
                # A screen-sized picture: its byte sum and first pixels.
                print("cover %dx%d sum=%d head=%s" % (width, height, sum(pixels), pixels[:12].hex()))
        elif tag == 0x56012D:
            tags = [t for t, _ in value]
            if tags != [0x560064, 0x560193, 0x560194, 0x560194, 0x560196, 0x560197] + ([0x560198] if len(tags) == 7 else []):
                raise Bad("result window elements %s" % tags)
            twice = [number(x) for t, x in value if t == 0x560194]
            layout = struct.unpack("<5i", value[1][1])
            pw = struct.unpack("<6i", value[4][1])
            n = number(value[5][1])
            entries = []
            if n:
                raw = value[6][1]
                if len(raw) != n * 264:
                    raise Bad("map of %d bytes for %d entries" % (len(raw), n))
                for k in range(n):
                    item, param = struct.unpack_from("<ii", raw, k * 264)
                    entries.append("%d:%d:%s" % (item, param, field(raw[k * 264 + 8:(k + 1) * 264])))
            print("result-window first=%d layout=%s setting=%d flag=%d pw=%s map=%s" % (
                number(value[0][1]), ",".join(map(str, layout)), twice[0], twice[1], ",".join(map(str, pw)),
                ";".join(entries)))
        elif tag == 0x5B0000:
            describe_body_marks(value)
        elif tag == 0x520000:
            describe_comments(value)
        elif tag == 0x560000:
            describe_measurements(value)
        else:
            print("group %#x" % tag)


def item(children, tag, length=4):
    """A value of exactly `length` bytes (any length for None)."""
    v = find(children, tag, False)
    if v is None or (length is not None and len(v) != length):
        raise Bad("element %#x missing or of %s bytes" % (tag, None if v is None else len(v)))
    return v


def count(children, tag, most):
    n = number(item(children, tag))
    if not 0 <= n <= most:
        raise Bad("count %d of %#x" % (n, tag))
    return n


def describe_body_marks(block):
    """The body-mark block: a line per definition, then the placements."""
    defs = find(block, 0x5B1000, True)
    if defs is None:
        raise Bad("body-mark block without definitions")
    n = count(defs, 0x5C0000, len(defs))
    print("body-marks %d" % n)
    for i in range(n):
        d = find(defs, 0x5C1000 + i, True)
        if d is None:
            raise Bad("body-mark definition %d missing" % i)
        name = ""
        if item(d, 0x5C0009, 1)[0] == 1:
            length = number(item(d, 0x5C000A))
            raw = item(d, 0x5C0007, length)
            if not 1 <= length <= 64 or raw[-1] != 0:
                raise Bad("body-mark name of %d bytes" % length)
            name = raw[:-1].decode("latin-1")
        ident = number(item(d, 0x5C0002))
        probe = item(d, 0x5C0003, 1)[0]
        px, py = struct.unpack("<hh", item(d, 0x5C0004))
        direction = number(item(d, 0x5C0005))
        points = count(d, 0x5C0008, 5116)
        picture = item(d, 0x5C0006, 16 + 4 * points)
        head = struct.unpack_from("<hhhhihh", picture, 0)
        if head[0] != points or not 0 <= direction <= 23:
            raise Bad("body-mark %d: header P %d, P %d, direction %d" % (i, head[0], points, direction))
        width, height = head[5], head[6]
        pixels = struct.unpack_from("<%dh" % (2 * points), picture, 16)
        for k in range(points):
            if not (0 <= pixels[2 * k] < width and 0 <= pixels[2 * k + 1] < height):
                raise Bad("body-mark %d: point %d outside" % (i, k))
        print("body-mark id=%d probe=%d at=%d,%d direction=%d picture=%dx%d points=%d sum=%d name=%s" % (
            ident, probe, px, py, direction, width, height, points, sum(pixels), name))
    places = find(block, 0x5D0000, True)
    k = count(places, 0x5E0000, len(places)) if places is not None else 0
    for j in range(k):
        mode, slot, x, y = struct.unpack("<iihh", item(find(places, 0x5E1000 + j, True) or [], 0x5E0002, 12))
        print("body-mark-place key=%d slot=%d at=%d,%d" % (mode, slot, x, y))


TRACE_METHODS = (6, 32, 58)


def points(raw):
    return " ".join("%d,%d" % struct.unpack_from("<hh", raw, k) for k in range(0, len(raw), 4))


def describe_measurements(group):
    """A still's calipers and results: a line per ruler with its shapes' points
    (a hand-drawn outline: its count, then its points), a line per result."""
    version, mode = number(item(group, 0x560064)), number(item(group, 0x560063))
    if version != 1:
        raise Bad("measurement group version %d" % version)
    controllers = find(group, 0x560065, True) or []
    # Each measurement's values (B its number, C its operation, A its key),
    # listed after every ruler line.
    measured = []
    for i in range(1, count(controllers, 0, 256) + 1 if controllers else 1):
        c = find(controllers, i, True)
        rulers = find(c, 10, True) if c is not None else None
        if rulers is None:
            continue
        measured.append("meas-controller key=%d number=%d operation=%d rulers=%d"
                        % (number(item(c, 3)), number(item(c, 1)), number(item(c, 2)), count(rulers, 0, 256)))
        for j in range(1, count(rulers, 0, 256) + 1):
            r = find(rulers, j, True)
            if r is None:
                continue
            method = number(item(r, 1))
            if len(item(r, 3, None)) != 2:
                raise Bad("ruler %d.%d: its 16-bit value is not 2 bytes" % (i, j))
            shapes = []
            for k in range(8):
                s = find(r, 10 + k, True)
                if s is None:
                    continue
                if method in TRACE_METHODS:
                    n = number(item(s, 0))
                    raw = item(s, 1, 4 * n)
                    shapes.append("outline %d %s" % (n, points(raw)))
                else:
                    raws = [v for t, v in sorted(s, key=lambda e: e[0]) if not isinstance(v, list)]
                    if any(len(v) != 4 for v in raws):
                        raise Bad("ruler %d.%d: a point is not 4 bytes" % (i, j))
                    shapes.append(points(b"".join(raws)))
            print("meas-ruler method=%d area=%d shapes=%s" % (method, number(item(r, 2)), "|".join(shapes)))
    for line in measured:
        print(line)
    results = find(group, 0x56012D, True) or []
    for i in range(1, count(results, 0, 256) + 1 if results else 1):
        g = find(results, i, True)
        if g is None:
            continue
        for k in range(count(g, 10, 256)):
            it = find(g, 11 + k, True) or []
            label = field(find(it, 2, False) or b"")
            unit = number(find(it, 5, False)) if find(it, 5, False) is not None else 0
            kind = number(item(it, 6))
            raw = find(it, 8, False) or b""
            if len(raw) != number(item(it, 7)):
                raise Bad("result %d.%d: %d value bytes" % (i, k, len(raw)))
            extra = ""
            if kind == 17:
                if len(raw) < 48:
                    raise Bad("result %d.%d: an OB value of %d bytes" % (i, k, len(raw)))
                extra = " ga=%d" % struct.unpack_from("<i", raw, 0)
                raw = raw[48:]
            value = "%.6g" % struct.unpack("<f", raw)[0] if len(raw) == 4 else raw.hex()
            print("meas-result group=%d label=%s unit=%d value=%s%s" % (number(item(g, 0)), label, unit, value, extra))
    # What the charts showed, kept under the mode they were measured in: one
    # item per chart, its curve as 32-bit counts; an empty place has no value.
    charts = find(group, 0x5601F5, True) or []
    for i in range(1, count(charts, 0, 256) + 1 if charts else 1):
        g = find(charts, i, True)
        if g is None:
            continue
        for k in range(count(g, 10, 256)):
            it = find(g, 11 + k, True) or []
            if find(it, 7, False) is None:
                continue
            raw = find(it, 8, False) or b""
            if len(raw) != number(item(it, 7)) or len(raw) % 4:
                raise Bad("chart %d.%d: %d value bytes" % (i, k, len(raw)))
            counts = struct.unpack("<%di" % (len(raw) // 4), raw)
            print("meas-chart mode=%d number=%d place=%d kind=%d values=%d sum=%d"
                  % (mode, number(item(g, 0)), number(item(g, 2)), number(item(it, 4)), len(counts), sum(counts)))


def describe_comments(group):
    """The comment group: texts, arrows, traces, a line each."""
    sections = [(0x530000, 0x540000, 0x541000), (0x550000, 0x560000, 0x561000), (0x590000, 0x5A0000, 0x5A1000)]
    found = []
    for section, tag, base in sections:
        s = find(group, section, True)
        if s is None:
            raise Bad("comment section %#x missing" % section)
        found.append((s, count(s, tag, 25536 if section == 0x590000 else 32), base))
    (texts, n, base) = found[0]
    for i in range(n):
        t = find(texts, base + i, True) or []
        raw = item(t, 0x530005, None)
        if not 1 <= len(raw) <= 256 or b"\0" not in raw:
            raise Bad("comment text %d of %d bytes without its end" % (i, len(raw)))
        print("comment-text at=%d,%d font=%d text=%s" % (number(item(t, 0x530002)), number(item(t, 0x530003)),
                                                         number(item(t, 0x530004)), field(raw)))
    (arrows, n, base) = found[1]
    for i in range(n):
        a = find(arrows, base + i, True) or []
        angle = number(item(a, 0x550005))
        if not 0 <= angle <= 23:
            raise Bad("comment arrow angle %d" % angle)
        print("comment-arrow at=%d,%d size=%d angle=%d" % (number(item(a, 0x550002)), number(item(a, 0x550003)),
                                                           number(item(a, 0x550004)), angle))
    (traces, n, base) = found[2]
    for i in range(n):
        t = find(traces, base + i, True) or []
        p = number(item(t, 0x5A0002))
        if not 0 <= p <= 25536:
            raise Bad("comment trace of %d points" % p)
        raw = item(t, 0x5A0003, 4 * p) if p else b""
        print("comment-trace points=%d sum=%d" % (p, sum(struct.unpack("<%dh" % (2 * p), raw)) if p else 0))


if __name__ == "__main__":
    try:
        main(sys.argv[1])
    except (Bad, struct.error) as e:
        print("refused: %s" % e)
        sys.exit(1)
