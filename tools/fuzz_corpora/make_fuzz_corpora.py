#!/usr/bin/env python3
"""Builds the seed corpora of the fuzz targets in fuzz/corpus/<target>/.

Every seed is a real input: written by the program's own writers (the
fuzz_seed_writer built with the tests), by the peers the tests check against
(DCMTK's tools, PIL), taken from the files the program ships, or a font from
Debian's packages; the imaging simulator and the small generators beside this
one write the seeds of the probe packages, cine files, preset records and
database rows. Each corpus stays small (a few kilobytes to a few hundred).

    tools/fuzz_corpora/make_fuzz_corpora.py [--build build-test] [--out fuzz/corpus]

Needs what scripts/packages.txt installs (dcmtk, python3-pil, the fonts,
pcf2bdf); run it with the system's python3 (/usr/bin/python3), which has PIL.
A tool that is missing leaves its seeds out and says so.
"""

import argparse
import gzip
import io
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))


def put(out, target, name, data):
    folder = os.path.join(out, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def run(args, **kwargs):
    """Runs a program by its argument vector (no shell); False when it fails."""
    try:
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, **kwargs)
        return True
    except (OSError, subprocess.CalledProcessError) as e:
        print("skipped: %s (%s)" % (" ".join(args), e), file=sys.stderr)
        return False


def read(path):
    with open(path, "rb") as f:
        return f.read()


# ---------------------------------------------------------------- DICOM peers

DUMP = """(0008,0016) UI =UltrasoundMultiframeImageStorage
(0008,0018) UI [1.2.826.0.1.3680043.2.1125.8.{n}]
(0008,0060) CS [US]
(0010,0010) PN [REX^DOG]
(0010,0020) LO [PID0001]
(0020,000d) UI [1.2.826.0.1.3680043.2.1125.8.100]
(0020,000e) UI [1.2.826.0.1.3680043.2.1125.8.101]
(0028,0002) US {samples}
(0028,0004) CS [{photometric}]
{planar}(0028,0008) IS [2]
(0028,0010) US 12
(0028,0011) US 16
(0028,0100) US {bits}
(0028,0101) US {stored}
(0028,0102) US {high}
(0028,0103) US 0
(7fe0,0010) {vr} ={pixels}
"""


def dcmtk_files(out, tmp):
    """Native images made by dump2dcm and their coded forms from DCMTK's coders."""
    made = []
    for n, (name, samples, bits) in enumerate([("grey", 1, 8), ("rgb", 3, 8), ("grey12", 1, 16)]):
        raw = os.path.join(tmp, name + ".raw")
        count = 16 * 12 * samples * 2
        if bits == 8:
            pixels = bytes((i * 7 + i // 16) & 255 for i in range(count))
        else:
            pixels = b"".join(((i * 37) & 0xFFF).to_bytes(2, "little") for i in range(count))
        with open(raw, "wb") as f:
            f.write(pixels)
        dump = os.path.join(tmp, name + ".dump")
        with open(dump, "w") as f:
            f.write(DUMP.format(n=n, samples=samples, photometric="RGB" if samples == 3 else "MONOCHROME2",
                                planar="(0028,0006) US 0\n" if samples == 3 else "", bits=bits,
                                stored=12 if bits == 16 else 8, high=11 if bits == 16 else 7,
                                vr="OW" if bits == 16 else "OB", pixels=raw))
        native = os.path.join(tmp, name + ".dcm")
        if run(["dump2dcm", "+E", "-q", dump, native]):
            made.append((name, native, bits))
    coders = [
        ("baseline", ["dcmcjpeg", "+eb"], 8),
        ("extended", ["dcmcjpeg", "+ee"], 16),
        ("lossless_sv1", ["dcmcjpeg", "+e1"], 16),
        ("lossless_sv3", ["dcmcjpeg", "+el", "+sv", "3"], 16),
        ("lossless_sv7_pt2", ["dcmcjpeg", "+el", "+sv", "7", "+pt", "2"], 16),
        ("rle", ["dcmcrle"], 16),
        ("jpeg_ls", ["dcmcjpls"], 16),
        ("explicit_big", ["dcmconv", "+tb"], 16),
        ("implicit", ["dcmconv", "+ti"], 16),
        ("deflated", ["dcmconv", "+td"], 16),
    ]
    files = []
    for name, native, bits in made:
        files.append(("dcmtk_" + name, native))
        for coder, args, max_bits in coders:
            if bits > max_bits:
                continue
            coded = os.path.join(tmp, "%s_%s.dcm" % (name, coder))
            if run(args + [native, coded]):
                files.append(("dcmtk_%s_%s" % (name, coder), coded))
    for name, path in files:
        data = read(path)
        put(out, "dicom_part10", name, data)
        put(out, "dicom_frames", name, data)
        put(out, "dicom_file_parse", name, data)
    # Data sets without their file header, in the three native syntaxes.
    for name, native, _ in made[:2]:
        for flag in ("+ti", "+te", "+tb"):
            plain = os.path.join(tmp, "%s%s.ds" % (name, flag))
            if run(["dcmconv", "-F", flag, native, plain]):
                put(out, "dicom_dataset", "dcmtk_%s%s" % (name, flag.replace("+", "_")), read(plain))
    # A DICOMDIR over two of them.
    media = os.path.join(tmp, "media")
    os.makedirs(os.path.join(media, "IMAGES"), exist_ok=True)
    for i, (name, native, _) in enumerate(made[:2]):
        shutil.copy(native, os.path.join(media, "IMAGES", "IMG%d" % i))
    if run(["dcmmkdir", "+I", "+id", media, "+D", os.path.join(media, "DICOMDIR"), "+r", "IMAGES"]):
        put(out, "dicom_dicomdir", "dcmtk", read(os.path.join(media, "DICOMDIR")))
    # Coded frames as DCMTK's coders make them, for the pixel coders' dispatch.
    codec_of = {"baseline": 1, "lossless_sv1": 0, "lossless_sv3": 0, "rle": 2}
    for name, path in files:
        coder = next((c for c in codec_of if name.endswith("_" + c)), None)
        if coder is None or "grey12" in name:
            continue
        items = os.path.join(tmp, name + ".items")
        os.makedirs(items, exist_ok=True)
        if not run(["dcmdump", "+W", items, path]):
            continue
        raws = sorted((f for f in os.listdir(items) if f.endswith(".raw")),
                      key=lambda f: int(f.rsplit(".", 2)[-2]))
        if len(raws) < 2:
            continue
        colour = "_rgb_" in name
        header = bytes([codec_of[coder], 16, 0, 12, 0, (1 | (0 << 3)) if colour else 0])
        put(out, "dicom_pixel_coders", name, header + read(os.path.join(items, raws[1])))


# ---------------------------------------------------------------- pictures

def pictures(out):
    try:
        from PIL import Image
    except ImportError:
        print("skipped: pictures (no PIL)", file=sys.stderr)
        return
    rgb = Image.new("RGB", (16, 12))
    rgb.putdata([((x * 16) & 255, (y * 20) & 255, (x * y * 3) & 255) for y in range(12) for x in range(16)])

    def save(image, fmt, **kw):
        b = io.BytesIO()
        image.save(b, fmt, **kw)
        return b.getvalue()

    pal = rgb.convert("P", palette=Image.ADAPTIVE, colors=16)
    rgba = rgb.convert("RGBA")
    rgba.putalpha(Image.new("L", (16, 12), 128))
    frames = [pal, pal.rotate(180)]
    seeds = [
        (0, "bmp24", save(rgb, "BMP")),
        (0, "bmp8", save(pal, "BMP")),
        (1, "baseline", save(rgb, "JPEG", quality=60)),
        (1, "progressive", save(rgb, "JPEG", quality=60, progressive=True)),
        (1, "grey", save(rgb.convert("L"), "JPEG", quality=60)),
        (2, "tiff", save(rgb, "TIFF")),
        (2, "tiff_lzw", save(rgb, "TIFF", compression="tiff_lzw")),
        (3, "png_rgba", save(rgba, "PNG")),
        (3, "png_palette", save(pal, "PNG", transparency=0)),
        (3, "png_grey", save(rgb.convert("L"), "PNG")),
        (4, "gif", save(pal, "GIF")),
        (4, "gif_two_frames", save(frames[0], "GIF", save_all=True, append_images=frames[1:], duration=40, loop=0)),
    ]
    for kind, name, data in seeds:
        put(out, "picture_readers", "pil_" + name, bytes([kind]) + data)
    put(out, "icon_cursor_files", "pil_bmp8", bytes([0]) + save(pal, "BMP"))
    put(out, "icon_cursor_files", "pil_bmp24", bytes([0]) + save(rgb, "BMP"))


# ---------------------------------------------------------------- fonts

def fonts(out, tmp):
    kinds = [
        (0, "otf", "/usr/share/fonts/opentype/urw-base35/StandardSymbolsPS.otf", False),
        (1, "pcf_gz", "/usr/share/fonts/X11/misc/clR4x6.pcf.gz", False),
        (1, "pcf", "/usr/share/fonts/X11/misc/clR4x6.pcf.gz", True),
        (3, "pfb", "/usr/share/fonts/X11/Type1/StandardSymbolsPS.pfb", False),
    ]
    for kind, name, path, unpack in kinds:
        if not os.path.exists(path):
            print("skipped: font %s (not installed)" % path, file=sys.stderr)
            continue
        data = read(path)
        if unpack:
            data = gzip.decompress(data)
        put(out, "font_files", name, bytes([kind]) + data)
        if name == "pcf":
            pcf = os.path.join(tmp, "small.pcf")
            bdf = os.path.join(tmp, "small.bdf")
            with open(pcf, "wb") as f:
                f.write(data)
            if run(["pcf2bdf", "-o", bdf, pcf]):
                put(out, "font_files", "bdf", bytes([2]) + read(bdf))


# ---------------------------------------------------------------- texts and shipped files

def texts(out, build):
    put(out, "charset_codecs", "english", bytes([1]) + b"Depth (cm) [12.5] Gain: 50%\tTGC")
    put(out, "charset_codecs", "chinese", bytes([13]) + "\u6df1\u5ea6 (\u5398\u7c73) \u589e\u76ca 50%".encode("gbk"))
    put(out, "charset_codecs", "russian", bytes([7]) + "\u0413\u043b\u0443\u0431\u0438\u043d\u0430 (\u0441\u043c)".encode("iso8859_5"))
    put(out, "charset_codecs", "polish", bytes([8]) + "G\u0142\u0119boko\u015b\u0107 \u017b".encode("iso8859_2"))
    put(out, "charset_codecs", "turkish", bytes([10]) + "Derinlik \u015e\u0131\u011f".encode("iso8859_9"))
    put(out, "charset_codecs", "western", bytes([2]) + "Profondeur \u20ac \u00e9\u00e8".encode("iso8859_15"))

    shipped = os.path.join(TOP, "data", "resources")
    env = read(os.path.join(TOP, "data", "root", "C", "Corbanite", "app", "exe", "envconfig.ini"))
    put(out, "ini_environment", "shipped", env)
    put(out, "ini_environment", "macros",
        b"[MACROS]\r\nROOT=C:\\Corbanite\r\nRES = %ROOT%\\res\r\n[CONFIG]\r\nLayoutInfo=%RES%\\layout\\LayoutInfo.ini\r\n"
        b"Twice=%ROOT%%ROOT%\r\nOpen=%ROOT\r\nSelf=%SELF%\r\n; a comment\r\n[EMPTY]\r\n")
    put(out, "layout_values", "shipped", read(os.path.join(shipped, "res", "layout", "LayoutInfo.ini")))
    put(out, "layout_values", "references", b"[A]\nONE=1\nTWO=ONE\nNEG=-2147483648\n[B]\nTWO=-TWO\nBIG=99999999999\n")
    put(out, "font_group_file", "shipped", read(os.path.join(shipped, "res", "font", "FontGroup.txt")))
    for name in ("ARIAL_REGULAR.ttf", "GB_Song00.pfb", "FIXED_REGULAR.pcf", "MSYH_BOLD_ITALIC.ttf", "clR4x6.pcf.gz"):
        put(out, "font_catalogue_names", name, name.encode())
    put(out, "language_file", "pairs", b"Cancel\x00Abbrechen\x00Yes\x00Ja\x00No\x00Nein\x001.5,2.25,-3\x00")
    for n, formula in enumerate([b"A*2+B", b"XIGMA(0,2,C)/3", b"(A+B)*(A-B)^2", b"SQRT(A)+LOG(2)", b"C[1]+D[0]",
                                 b"XIGMA(0,1,XIGMA(0,2,C))", b"IF(A>B,A,B)"]):
        put(out, "formula_calculator", "f%d" % n, formula)
    for n, (flags, pattern, text) in enumerate([(0, b"*.DCM", b"IMG0001.DCM"), (1, b"DIR\\*\\*.BMP", b"DIR\\A\\B.BMP"),
                                                (16, b"[a-c]?[!x]", b"b1y"), (0, b"[]a]*", b"]bc"),
                                                (4, b"*", b".hidden"), (2, b"a/*b", b"a*b"), (0, b"[a", b"[a")]):
        put(out, "wildcard_match", "w%d" % n, bytes([flags]) + pattern + b"\x00" + text)
    for n, fmt in enumerate([b"STANDARD\\2,2", b"ROW\\1,2,3", b"COL\\2,1", b"STANDARD\\1,1", b"SLIDE"]):
        put(out, "dicom_film_layout", "f%d" % n, bytes([n + 1]) + fmt)
    put(out, "shapes", "line", bytes(range(0, 64, 3)))
    put(out, "shapes", "ellipse", bytes([1, 0, 10, 0, 20, 0, 30, 0, 40, 0, 5, 0, 7, 0, 90, 0]))
    grid = os.path.join(build, "generated", "graphics", "GridChinese14.fnt")
    if os.path.exists(grid):
        glyphs = read(grid)[:28 * 64]
        put(out, "grid_glyph_data", "chinese", bytes([2, 0xB0, 0xA1]) + glyphs)
    else:
        print("skipped: grid glyphs (%s not built)" % grid, file=sys.stderr)
    put(out, "icon_cursor_files", "icon_name", bytes([3]) + b"Icon_Freeze")


def resource_pack(out, build, tmp):
    packer = os.path.join(build, "balepress")
    if not os.path.exists(packer):
        print("skipped: resource pack (%s not built)" % packer, file=sys.stderr)
        return
    root = os.path.join(tmp, "pack")
    source = os.path.join(root, "C", "Corbanite", "res")
    os.makedirs(source, exist_ok=True)
    for name, data in (("a.txt", b"first file\n"), ("b.bin", bytes(range(256))), ("c.ini", b"[S]\nK=V\n")):
        with open(os.path.join(source, name), "wb") as f:
            f.write(data)
    work = os.path.join(tmp, "packed")
    os.makedirs(work, exist_ok=True)
    if not run([packer, "C:\\Corbanite"], cwd=work, env=dict(os.environ, HALCYRA_ROOT=root)):
        return
    key, pack = read(os.path.join(work, "Reskey.bin")), read(os.path.join(work, "Resource.bin"))
    for first in (0, 255):
        split = first * 40 + 200
        put(out, "resource_pack_reader", "pack%d" % first, bytes([first]) + key[:split] + pack)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(TOP, "build-test"), help="a build with the tests")
    parser.add_argument("--out", default=os.path.join(TOP, "fuzz", "corpus"))
    args = parser.parse_args()
    writer = os.path.join(args.build, "fuzz_seed_writer")
    if not os.path.exists(writer):
        sys.exit("%s is missing: build the tests first" % writer)
    os.makedirs(args.out, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="halcyra-corpora-") as tmp:
        # Made apart and then put in place target by target: corpora of
        # targets this tool does not make (committed by hand) stay.
        fresh = os.path.join(tmp, "corpus")
        os.makedirs(fresh)
        if not run([writer, fresh], env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0")):
            sys.exit("the seed writer failed")
        dcmtk_files(fresh, tmp)
        pictures(fresh)
        fonts(fresh, tmp)
        texts(fresh, args.build)
        resource_pack(fresh, args.build, tmp)
        # The imaging simulator writes the probe-package and cine-file seeds.
        run([os.path.join(args.build, "imaging_sim"), "--write-seeds", fresh],
            env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0"))
        for target, script in (("preset_records", "make_preset_record_seeds.py"),
                               ("database_rows", "make_database_rows.py"),
                               ("app_preset_stores", "make_app_preset_stores.py"),
                               ("ob_tables", "make_ob_tables.py"),
                               ("color_maps", "make_color_maps.py"),
                               ("deliver_reports", "make_deliver_reports.py"),
                               ("panel_frames", "make_panel_frames.py"),
                               ("power_board_frames", "make_power_board_frames.py"),
                               ("live_stream_datagrams", "make_live_stream_datagrams.py"),
                               ("recorder_frames", "make_recorder_frames.py"),
                               ("ecg_module_frames", "make_ecg_module_frames.py"),
                               ("four_d_frames", "make_four_d_frames.py"),
                               ("own_files", "make_own_files.py"),
                               ("cine_saves", "make_cine_saves.py"),
                               ("report_layout", "make_report_layout.py"),
                               ("report_templates", "make_report_templates.py"),
                               ("zivudid_lines", "make_zivudid_lines.py"),
                               ("wave_files", "make_wave_files.py"),
                               ("iso_volume", "make_iso_volumes.py"),
                               ("udf_volume", "make_udf_volumes.py"),
                               ("accounts_and_updates", "make_accounts_and_updates.py"),
                               ("sr_tables", "make_sr_tables.py"),
                               ("diagnosis_templates", "make_diagnosis_templates.py"),
                               ("fe_console_messages", "make_fe_console_messages.py"),
                               ("ob_exchange_files", "make_ob_exchange_files.py"),
                               ("velocity_tuning", "make_velocity_tuning.py"),
                               ("packed_update_files", "make_packed_update_files.py"),
                               ("arm_hex_image", "make_arm_hex_image.py"),
                               ("remote_update_files", "make_remote_update_files.py"),
                               ("dicom_serial_records", "make_dicom_serial_records.py"),
                               ("dicom_data_transfer", "make_dicom_data_transfer.py"),
                               ("dicom_answer_texts", "make_dicom_answer_texts.py"),
                               ("image_presets", "make_image_presets.py")):
            run([sys.executable, os.path.join(HERE, script), os.path.join(fresh, target)])
        for target in os.listdir(fresh):
            shutil.rmtree(os.path.join(args.out, target), ignore_errors=True)
            shutil.move(os.path.join(fresh, target), os.path.join(args.out, target))
    total = 0
    for target in sorted(os.listdir(args.out)):
        folder = os.path.join(args.out, target)
        size = sum(os.path.getsize(os.path.join(folder, f)) for f in os.listdir(folder))
        total += size
        print("%-28s %3d seeds %8d bytes" % (target, len(os.listdir(folder)), size))
    print("%-28s %17d bytes" % ("all", total))


if __name__ == "__main__":
    main()
