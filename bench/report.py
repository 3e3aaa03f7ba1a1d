"""The benchmarks' reports: Markdown tables, and the prose around them, which
is kept as templates in bench/templates/ (string.Template: $name is a value
the report fills in, $$ a dollar sign)."""
import os
import string

TEMPLATES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "templates")


def render(name, **values):
    """The template bench/templates/NAME with the values put in; a value the
    template names and the call leaves out is an error."""
    with open(os.path.join(TEMPLATES, name), encoding="utf-8") as f:
        return string.Template(f.read()).substitute(values)


def line(cells):
    return "| " + " | ".join(cells) + " |"


def table(head, rows, right=()):
    """A Markdown table of the head and the rows (each a sequence of cells, as
    strings); the columns whose index is in right are aligned right."""
    rule = "|" + "".join("---:|" if column in right else "---|" for column in range(len(head)))
    return "\n".join([line(head), rule] + [line(row) for row in rows])


def verdict(ok):
    return "met" if ok else "**not met**"
