#!/usr/bin/env python3
"""Builds an MSI package of one edition of the product line with wixl.

The package installs the named files into a folder below Program Files (x64) or
Program Files (x86) (x86) and is registered by Windows Installer under its product code.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import uuid
from xml.sax.saxutils import quoteattr

NAMESPACE = uuid.UUID("6f1c1d2e-8a53-4a8e-9d1e-2b0f6b2a9c41")


def derived_guid(*parts):
    return "{%s}" % str(uuid.uuid5(NAMESPACE, "/".join(parts))).upper()


def wxs_text(args, icon_path):
    x64 = args.arch == "x64"
    pf = "ProgramFiles64Folder" if x64 else "ProgramFilesFolder"
    props = []
    if args.install_location:
        props.append('<Property Id="ARPINSTALLLOCATION" Value=%s/>' % quoteattr(args.install_location))
    if icon_path:
        props.append('<Icon Id="product.ico" SourceFile="product.ico"/>')
        props.append('<Property Id="ARPPRODUCTICON" Value="product.ico"/>')
    files = []
    for i, path in enumerate(args.file or []):
        # wixl takes sources relative to the .wxs file: the files are copied beside it.
        files.append('<File Id="f%d" Name=%s Source="src%d/%s"%s/>' % (
            i, quoteattr(os.path.basename(path)), i, os.path.basename(path),
            ' KeyPath="yes"' if i == 0 else ""))
    if not files:
        files.append('<CreateFolder/>')
    menu = ""
    if args.shortcut and args.file:
        # A start-menu shortcut to the first file, in a folder named like the product's folder.
        files.append('<Shortcut Id="s0" Name=%s Directory="ProgramMenuDir" Target="[INSTALLDIR]%s"/>' % (
            quoteattr(args.shortcut), os.path.basename(args.file[0])))
        menu = '<Directory Id="ProgramMenuFolder"><Directory Id="ProgramMenuDir" Name=%s/></Directory>' % (
            quoteattr(args.folder))
    component = '<Component Id="main" Guid="%s"%s>%s</Component>' % (
        derived_guid(args.code, "main"), ' Win64="yes"' if x64 else "", "".join(files))
    return f"""<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="{args.code}" Name={quoteattr(args.name)} Language="1033" Version="5.0.0"
           Manufacturer="ZOV" UpgradeCode="{derived_guid(args.code, 'upgrade')}">
    <Package InstallerVersion="200" Compressed="yes" InstallScope="perMachine"/>
    <Media Id="1" Cabinet="product.cab" EmbedCab="yes"/>
    {''.join(props)}
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="{pf}">
        <Directory Id="INSTALLDIR" Name={quoteattr(args.folder)}>{component}</Directory>
      </Directory>
      {menu}
    </Directory>
    <Feature Id="Main" Level="1"><ComponentRef Id="main"/></Feature>
  </Product>
</Wix>
"""


def write_icon(path):
    # A 16x16 32-bit icon, enough for ARPPRODUCTICON.
    import struct
    w = h = 16
    pixels = bytes((40, 90, 170, 255)) * (w * h)
    mask = bytes(4 * h)
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + pixels + mask
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", w, h, 0, 0, 1, 32, len(image), 22) + image)


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--code", required=True, help="braced product code")
    p.add_argument("--name", required=True, help="product name")
    p.add_argument("--arch", choices=("x64", "x86"), default="x64")
    p.add_argument("--folder", default="Korvessa", help="folder below Program Files")
    p.add_argument("--install-location", help="ARPINSTALLLOCATION")
    p.add_argument("--product-icon", action="store_true", help="set ARPPRODUCTICON")
    p.add_argument("--file", action="append", help="file to install (repeatable)")
    p.add_argument("--shortcut", help="name of a start-menu shortcut to the first file")
    p.add_argument("--out", required=True)
    args = p.parse_args()

    with tempfile.TemporaryDirectory() as tmp:
        icon = None
        if args.product_icon:
            icon = os.path.join(tmp, "product.ico")
            write_icon(icon)
        for i, path in enumerate(args.file or []):
            os.makedirs(os.path.join(tmp, "src%d" % i))
            shutil.copyfile(path, os.path.join(tmp, "src%d" % i, os.path.basename(path)))
        wxs = os.path.join(tmp, "product.wxs")
        with open(wxs, "w", encoding="utf-8") as f:
            f.write(wxs_text(args, icon))
        r = subprocess.run(["wixl", "-a", args.arch, "-o", args.out, wxs],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if r.returncode != 0:
            sys.stderr.write(r.stdout)
            return r.returncode
    return 0


if __name__ == "__main__":
    sys.exit(main())
