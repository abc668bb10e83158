#!/usr/bin/env python3
"""The Group Policy templates: well-formed, in the structure of the ADMX schema, and complete in
both languages.

    policy_templates_test.py FOLDER

FOLDER holds Orvanekf.admx, en-US/Orvanekf.adml and zh-CN/Orvanekf.adml. Checked:
  - each file is well-formed XML in UTF-8, with the schema's root element and namespace;
  - the ADMX has policyNamespaces (with its target), resources, categories and policies, in
    that order, one category "Orvanekf", and every policy in it, for the machine and the user;
  - the address is a text box, Notify and Sound are check boxes, Repeat a number from 0 to
    86400;
  - every string and presentation that the ADMX names is in each language file, and neither
    has one that nobody names; the Chinese texts are Chinese, not copies of the English ones.
The registry names are checked against the client's own by the unit tests
(PolicyTemplates.NameTheKeyAndTheValuesTheClientReadsAndNoOthers).

Exit status: 0 passed, 1 failed.
"""
import pathlib
import re
import sys
import xml.etree.ElementTree as ElementTree

from orvanekf_test.checks import Failure, check

NS = "http://schemas.microsoft.com/GroupPolicy/2006/07/PolicyDefinitions"
LANGUAGES = ("en-US", "zh-CN")
# What each policy must offer the administrator: its element, and the presentation of it.
CONTROLS = {"Address": ("text", "textBox"), "Notify": ("boolean", "checkBox"),
            "Sound": ("boolean", "checkBox"), "Repeat": ("decimal", "decimalTextBox")}
REFERENCE = re.compile(r"^\$\((string|presentation)\.([A-Za-z0-9_]+)\)$")


def tag(name):
    return f"{{{NS}}}{name}"


def parse(path):
    data = path.read_bytes()
    check(data.startswith(b'<?xml version="1.0" encoding="utf-8"?>'),
          f"{path} does not open with the XML declaration of UTF-8")
    data.decode("utf-8")
    try:
        return ElementTree.fromstring(data)
    except ElementTree.ParseError as error:
        raise Failure(f"{path} is not well-formed: {error}")


def references(root):
    """{(kind, id)} of every $(string.X) and $(presentation.X) in the ADMX's attributes."""
    found = set()
    for element in root.iter():
        for value in element.attrib.values():
            match = REFERENCE.match(value)
            if match:
                found.add((match.group(1), match.group(2)))
    return found


def check_admx(root):
    check(root.tag == tag("policyDefinitions"), f"the ADMX's root is {root.tag}")
    order = [child.tag for child in root]
    wanted = [tag(name) for name in ("policyNamespaces", "resources", "categories", "policies")]
    check([name for name in order if name in wanted] == wanted,
          f"the ADMX's sections are {order}")
    check(root.find(f"{tag('policyNamespaces')}/{tag('target')}") is not None,
          "the ADMX has no target namespace")
    categories = root.findall(f"{tag('categories')}/{tag('category')}")
    check([c.get("name") for c in categories] == ["Orvanekf"],
          f"the categories are {[c.get('name') for c in categories]}")
    policies = root.findall(f"{tag('policies')}/{tag('policy')}")
    check(sorted(p.get("name") for p in policies) == sorted(CONTROLS),
          f"the policies are {[p.get('name') for p in policies]}")
    for policy in policies:
        name = policy.get("name")
        check(policy.get("class") == "Both", f"{name} is not for the machine and the user")
        parent = policy.find(tag("parentCategory"))
        check(parent is not None and parent.get("ref") == "Orvanekf",
              f"{name} is outside the category")
        for attribute in ("displayName", "explainText", "presentation"):
            check(REFERENCE.match(policy.get(attribute, "")), f"{name} has no {attribute}")
        elements = list(policy.find(tag("elements")))
        element_tag, _ = CONTROLS[name]
        check([e.tag for e in elements] == [tag(element_tag)],
              f"{name}'s elements are {[e.tag for e in elements]}")
        if name == "Repeat":
            check((elements[0].get("minValue"), elements[0].get("maxValue")) == ("0", "86400"),
                  f"Repeat runs from {elements[0].get('minValue')} to "
                  f"{elements[0].get('maxValue')}")
    return policies


def check_adml(path, root, names, policies):
    check(root.tag == tag("policyDefinitionResources"), f"{path}'s root is {root.tag}")
    resources = root.find(tag("resources"))
    check(resources is not None, f"{path} has no resources")
    strings = {s.get("id"): s.text or "" for s in resources.iter(tag("string"))}
    presentations = {p.get("id"): p for p in resources.iter(tag("presentation"))}
    have = {("string", i) for i in strings} | {("presentation", i) for i in presentations}
    check(have == names, f"{path} differs from the ADMX: missing {sorted(names - have)}, "
                         f"unused {sorted(have - names)}")
    for policy in policies:
        name = policy.get("name")
        presentation = presentations[REFERENCE.match(policy.get("presentation")).group(2)]
        _, control = CONTROLS[name]
        ids = [element.get("id") for element in policy.find(tag("elements"))]
        shown = [(child.tag, child.get("refId")) for child in presentation]
        check(shown == [(tag(control), i) for i in ids],
              f"{path} presents {name} as {shown}, not as a {control}")
    return strings


def main():
    folder = pathlib.Path(sys.argv[1])
    try:
        admx = parse(folder / "Orvanekf.admx")
        policies = check_admx(admx)
        names = references(admx)
        texts = {}
        for language in LANGUAGES:
            path = folder / language / "Orvanekf.adml"
            texts[language] = check_adml(path, parse(path), names, policies)
        for key, english in texts["en-US"].items():
            chinese = texts["zh-CN"][key]
            check(chinese.strip(), f"zh-CN has no text for {key}")
            if key.endswith("_Explain"):
                check(chinese != english and re.search("[\u4e00-\u9fff]", chinese),
                      f"zh-CN's {key} is not in Chinese")
    except Failure as failure:
        print(f"FAILED: {failure}")
        return 1
    print(f"PASSED: {len(policies)} policies, {len(names)} texts in {', '.join(LANGUAGES)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
