"""The simulated camera's settings: what parameter sets change and queries return."""


class Params:
    def __init__(self, st):
        self.st = st

    def answer(self, op, svc, req):
        return None

    def snapshot(self):
        return {}
